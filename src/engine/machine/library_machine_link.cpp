#include "engine/document/link_loader.h"
#include "engine/machine/machine_link.h"

namespace {

class LibraryMachineLink : public IMachineLink {
public:
    explicit LibraryMachineLink(std::string strDir) : m_strDir(std::move(strDir)) {}
    ~LibraryMachineLink() override { Unload(); }

    bool Load(std::string& strError) override { return m_lib.Load(m_strDir, strError); }
    void Unload() override {
        if (!m_lib.IsLoaded()) return;
        m_lib.pfnSetReceiver(nullptr, nullptr, nullptr);
        m_lib.Unload();
    }
    bool IsLoaded() const override { return m_lib.IsLoaded(); }
    void SetReceiver(KS_MessageFn pfn, void* pUser, const char* pszDataDir) override {
        if (m_lib.IsLoaded()) m_lib.pfnSetReceiver(pfn, pUser, pszDataDir);
    }
    int32_t SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity, double dSpeed,
                         int32_t nPort) override {
        return m_lib.IsLoaded() ? m_lib.pfnSoloAxisMove(nAxis, dDistance, bLight, nIntensity, dSpeed, nPort, 0) : 0;
    }
    int32_t SetPos(int32_t nCommand, int32_t nValue, int32_t nPort) override {
        return m_lib.IsLoaded() ? m_lib.pfnSetPos(nCommand, nValue, nPort, 0) : 0;
    }
    int32_t LookMachinePos(int32_t nPort) override {
        return m_lib.IsLoaded() ? m_lib.pfnLookMachinePos(nPort, 0) : 0;
    }
    int32_t GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount) override {
        return m_lib.IsLoaded() ? m_lib.pfnGetMachinePosData(pTable, pCount) : 0;
    }
    void StopNow() override {
        if (m_lib.IsLoaded()) m_lib.pfnStopNow();
    }
    int32_t GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus) override {
        return m_lib.IsLoaded() ? m_lib.pfnGetMachineStatus(nPort, pStatus) : -1;
    }
    int32_t Unlock(int32_t nPort) override { return m_lib.IsLoaded() ? m_lib.pfnUnlock(nPort) : 0; }
    int32_t Home(int32_t nPort) override { return m_lib.IsLoaded() ? m_lib.pfnHome(nPort) : 0; }
    int32_t JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort) override {
        return m_lib.IsLoaded() ? m_lib.pfnJogStart(nAxis, nDirection, dSpeed, nPort) : 0;
    }
    void JogStop() override {
        if (m_lib.IsLoaded()) m_lib.pfnJogStop();
    }
    void AnchorPoint(int32_t nAnchor, double& dX, double& dY) override {
        dX = dY = 0.0;
        if (m_lib.IsLoaded()) m_lib.pfnAnchorPoint(nAnchor, &dX, &dY);
    }
    int32_t SetUserOrigin(int32_t nPort) override { return m_lib.IsLoaded() ? m_lib.pfnSetUserOrigin(nPort) : 0; }
    int32_t Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                  int32_t nPort) override {
        return m_lib.IsLoaded() ? m_lib.pfnFrame(dMinX, dMinY, dMaxX, dMaxY, nIntensity, dSpeed, nPort) : 0;
    }
    int32_t GetControllerInfo(int32_t nPort, KS_ControllerInfo* pInfo) override {
        return m_lib.IsLoaded() ? m_lib.pfnGetControllerInfo(nPort, pInfo) : 0;
    }
    int32_t ListPorts(KS_PortInfo* pTable, int32_t nMax) override {
        return m_lib.IsLoaded() ? m_lib.pfnListPorts(pTable, nMax) : 0;
    }
    int32_t SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize) override {
        return m_lib.IsLoaded() ? m_lib.pfnSetPortDevice(nPort, pszDevice, pszError, nErrorSize) : 0;
    }
    int32_t GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower) override {
        return m_lib.IsLoaded() ? m_lib.pfnGetPowerRange(nPort, pFullPower, pMaxPower) : 0;
    }
    int32_t SetMaxPower(int32_t nPort, int32_t nMaxPower, char* pszError, int32_t nErrorSize) override {
        return m_lib.IsLoaded() ? m_lib.pfnSetMaxPower(nPort, nMaxPower, pszError, nErrorSize) : 0;
    }

private:
    std::string m_strDir;
    LinkLibrary m_lib;
};

}  // namespace

std::unique_ptr<IMachineLink> MakeLibraryMachineLink(const std::string& strDir) {
    return std::make_unique<LibraryMachineLink>(strDir);
}
