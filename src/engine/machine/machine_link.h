// The calls the machine dialog makes into the machine link. The program goes through
// libdravikon.so (LibraryMachineLink); tests record the calls instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/machine/port_choice.h"
#include "layout/dravikon.h"

class IMachineLink : public IPortLink {
public:
    ~IMachineLink() override = default;

    // Loads the library and resolves its entry points; false with the system's reason.
    virtual bool Load(std::string& strError) = 0;
    // Unregisters the receiver and unloads the library (nothing when not loaded).
    virtual void Unload() = 0;
    virtual bool IsLoaded() const = 0;

    // Registers the receiver of message 1126 and the data folder holding machine.ini.
    virtual void SetReceiver(KS_MessageFn pfn, void* pUser, const char* pszDataDir) = 0;

    virtual int32_t SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity,
                                 double dSpeed, int32_t nPort) = 0;
    virtual int32_t SetPos(int32_t nCommand, int32_t nValue, int32_t nPort) = 0;
    virtual int32_t LookMachinePos(int32_t nPort) = 0;
    virtual int32_t GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount) = 0;
    virtual void StopNow() = 0;

    // The controller's live status on a port (1 live, 0 connecting, -1 failed).
    virtual int32_t GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus) = 0;
    virtual int32_t Unlock(int32_t nPort) = 0;
    virtual int32_t Home(int32_t nPort) = 0;
    // Jogging while a key is held: start (again: keep alive) and stop at once.
    virtual int32_t JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort) = 0;
    virtual void JogStop() = 0;
    // Traces a rectangle in work millimetres at dSpeed mm/s, the laser at nIntensity (percent x 100, 0 off).
    virtual int32_t Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                          int32_t nPort) = 0;
    // Where anchor point nAnchor of a job placed in the machine's work area lies, in
    // work coordinates (0, 0 without a work area: the anchor is the work origin).
    virtual void AnchorPoint(int32_t nAnchor, double& dX, double& dY) {
        (void)nAnchor;
        dX = dY = 0.0;
    }
    // The head's work position becomes the user origin kept in machine.ini (a machine
    // command answered by message 1126).
    virtual int32_t SetUserOrigin(int32_t nPort) {
        (void)nPort;
        return 0;
    }
    // The controller last greeted on a port (KS_GetControllerInfo); 0 none.
    virtual int32_t GetControllerInfo(int32_t, KS_ControllerInfo*) { return 0; }
    // The port list (KS_ListPorts, KS_SetPortDevice); a link without them lists nothing.
    int32_t ListPorts(KS_PortInfo*, int32_t) override { return 0; }
    int32_t SetPortDevice(int32_t, const char*, char*, int32_t) override { return 0; }
};

// The link through libdravikon.so beside the executable (strDir: another folder).
std::unique_ptr<IMachineLink> MakeLibraryMachineLink(const std::string& strDir = std::string());
