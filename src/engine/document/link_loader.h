// Loads the machine-link library libdravikon.so from the program's library folder
// (see LinkLibraryDir) and resolves every entry point. A library that is missing, or that lacks any entry
// point, is not used: the caller shows "Load Dll error".
#pragma once

#include <string>

#include "layout/dravikon.h"

class LinkLibrary {
public:
    LinkLibrary() = default;
    LinkLibrary(const LinkLibrary&) = delete;
    LinkLibrary& operator=(const LinkLibrary&) = delete;
    ~LinkLibrary() { Unload(); }

    // Opens strDir + "libdravikon.so" (LinkLibraryDir() when strDir is empty).
    // False when it does not open or any entry point is missing; strError then
    // holds the system's reason (the user sees kLoadError).
    bool Load(const std::string& strDir, std::string& strError);
    void Unload();
    bool IsLoaded() const { return m_pHandle != nullptr; }

    static constexpr const char* kLoadError = "Load Dll error";

    decltype(&KS_DataProcess) pfnDataProcess = nullptr;
    decltype(&KS_StopNow) pfnStopNow = nullptr;
    decltype(&KS_GetDataStatus) pfnGetDataStatus = nullptr;
    decltype(&KS_SetPos) pfnSetPos = nullptr;
    decltype(&KS_SoloAxisMove) pfnSoloAxisMove = nullptr;
    decltype(&KS_LookMachinePos) pfnLookMachinePos = nullptr;
    decltype(&KS_GetMachinePosData) pfnGetMachinePosData = nullptr;
    decltype(&KS_SetReceiver) pfnSetReceiver = nullptr;
    decltype(&KS_EstimateJob) pfnEstimateJob = nullptr;
    decltype(&KS_GetMachineStatus) pfnGetMachineStatus = nullptr;
    decltype(&KS_Unlock) pfnUnlock = nullptr;
    decltype(&KS_Home) pfnHome = nullptr;
    decltype(&KS_CycleStart) pfnCycleStart = nullptr;
    decltype(&KS_JogStart) pfnJogStart = nullptr;
    decltype(&KS_JogStop) pfnJogStop = nullptr;
    decltype(&KS_Frame) pfnFrame = nullptr;
    decltype(&KS_Pause) pfnPause = nullptr;
    decltype(&KS_Resume) pfnResume = nullptr;
    decltype(&KS_IsPaused) pfnIsPaused = nullptr;
    decltype(&KS_JobPlacement) pfnJobPlacement = nullptr;
    decltype(&KS_SetUserOrigin) pfnSetUserOrigin = nullptr;
    decltype(&KS_AnchorPoint) pfnAnchorPoint = nullptr;
    decltype(&KS_ResumeJob) pfnResumeJob = nullptr;
    decltype(&KS_Override) pfnOverride = nullptr;
    decltype(&KS_GetResumePoint) pfnGetResumePoint = nullptr;
    decltype(&KS_GetRunLine) pfnGetRunLine = nullptr;
    decltype(&KS_JobProgram) pfnJobProgram = nullptr;
    decltype(&KS_ListPorts) pfnListPorts = nullptr;
    decltype(&KS_SetPortDevice) pfnSetPortDevice = nullptr;
    decltype(&KS_ListMachines) pfnListMachines = nullptr;
    decltype(&KS_GetPowerRange) pfnGetPowerRange = nullptr;
    decltype(&KS_SetMaxPower) pfnSetMaxPower = nullptr;
    decltype(&KS_GetControllerInfo) pfnGetControllerInfo = nullptr;

private:
    void* m_pHandle = nullptr;
};
