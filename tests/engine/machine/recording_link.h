// A machine link that records the dialog's calls instead of driving a machine.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/machine/machine_link.h"
#include "layout/number_text.h"

class RecordingLink : public IMachineLink {
public:
    bool Load(std::string&) override { return m_bLoaded = m_bLoadable; }
    void Unload() override {
        if (m_bLoaded) m_calls.push_back("unload");
        m_bLoaded = false;
    }
    bool IsLoaded() const override { return m_bLoaded; }
    void SetReceiver(KS_MessageFn, void*, const char*) override {}
    int32_t SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity, double dSpeed,
                         int32_t nPort) override {
        m_calls.push_back("move " + std::to_string(nAxis) + " " + Num(dDistance) + " " + std::to_string(bLight) + " " +
                          std::to_string(nIntensity) + " " + Num(dSpeed) + " " + std::to_string(nPort));
        return 1;
    }
    int32_t SetPos(int32_t nCommand, int32_t nValue, int32_t nPort) override {
        m_calls.push_back("setpos " + std::to_string(nCommand) + " " + std::to_string(nValue) + " " +
                          std::to_string(nPort));
        return 1;
    }
    int32_t LookMachinePos(int32_t nPort) override {
        m_calls.push_back("look " + std::to_string(nPort));
        return 1;
    }
    int32_t GetMachinePosData(KS_PosRecord* pTable, int32_t*) override {
        m_calls.push_back("get");
        if (m_nFreshAfter < 0 || --m_nFreshAfter > 0) return 0;
        std::memcpy(pTable, m_table, sizeof m_table);
        return 1;
    }
    void StopNow() override { m_calls.push_back("stop"); }
    int32_t GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus) override {
        m_nStatusPort = nPort;
        *pStatus = m_status;
        return m_nStatusResult;
    }
    int32_t Unlock(int32_t nPort) override {
        m_calls.push_back("unlock " + std::to_string(nPort));
        return 1;
    }
    int32_t Home(int32_t nPort) override {
        m_calls.push_back("home " + std::to_string(nPort));
        return 1;
    }
    int32_t JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort) override {
        m_calls.push_back("jog " + std::to_string(nAxis) + " " + std::to_string(nDirection) + " " + Num(dSpeed) + " " +
                          std::to_string(nPort));
        return 1;
    }
    void JogStop() override { m_calls.push_back("jogstop"); }
    int32_t Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                  int32_t nPort) override {
        m_calls.push_back("frame " + Num(dMinX) + " " + Num(dMinY) + " " + Num(dMaxX) + " " + Num(dMaxY) + " " +
                          std::to_string(nIntensity) + " " + Num(dSpeed) + " " + std::to_string(nPort));
        return 1;
    }

    void AnchorPoint(int32_t nAnchor, double& dX, double& dY) override {
        dX = m_dAnchorX;
        dY = m_dAnchorY;
        m_nAnchorAsked = nAnchor;
    }
    int32_t GetPowerRange(int32_t, int32_t* pFull, int32_t* pMax) override {
        *pFull = m_nFullPower;
        *pMax = 1000;
        return m_nFullPower >= 0 && m_nFullPower != 1000 ? 1 : 0;
    }
    int32_t m_nFullPower = -1;  // the controller's $30 as the link last read it; the machine's MaxPower is 1000
    int32_t SetUserOrigin(int32_t nPort) override {
        m_calls.push_back("userorigin " + std::to_string(nPort));
        return 1;
    }

    static std::string Num(double v) {
        return FormatNumber(v, 1);
    }

    bool m_bLoadable = true;
    bool m_bLoaded = false;
    int m_nFreshAfter = -1;  // the n-th position read returns the table (-1: never)
    KS_PosRecord m_table[KS_POS_TABLE_SIZE] = {};
    std::vector<std::string> m_calls;
    KS_MachineStatus m_status{};
    int32_t m_nStatusResult = 1;
    int32_t m_nStatusPort = 0;
    double m_dAnchorX = 0, m_dAnchorY = 0;  // where AnchorPoint puts every anchor
    int32_t m_nAnchorAsked = 0;
};
