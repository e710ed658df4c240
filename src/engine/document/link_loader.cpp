#include "engine/document/link_loader.h"

#include <dlfcn.h>

#include "engine/settings/data_dir.h"

namespace {

template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out, std::string& err) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (out == nullptr && err.empty()) err = std::string("libdravikon.so has no entry point ") + name + ".";
    return out != nullptr;
}

}  // namespace

bool LinkLibrary::Load(const std::string& strDir, std::string& strError) {
    Unload();
    std::string dir = strDir.empty() ? LinkLibraryDir() : strDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string path = dir + "libdravikon.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        strError = why != nullptr ? why : ("cannot open " + path);
        return false;
    }
    strError.clear();
    bool ok = true;
    ok &= Resolve(handle, "KS_DataProcess", pfnDataProcess, strError);
    ok &= Resolve(handle, "KS_StopNow", pfnStopNow, strError);
    ok &= Resolve(handle, "KS_GetDataStatus", pfnGetDataStatus, strError);
    ok &= Resolve(handle, "KS_SetPos", pfnSetPos, strError);
    ok &= Resolve(handle, "KS_SoloAxisMove", pfnSoloAxisMove, strError);
    ok &= Resolve(handle, "KS_LookMachinePos", pfnLookMachinePos, strError);
    ok &= Resolve(handle, "KS_GetMachinePosData", pfnGetMachinePosData, strError);
    ok &= Resolve(handle, "KS_SetReceiver", pfnSetReceiver, strError);
    ok &= Resolve(handle, "KS_EstimateJob", pfnEstimateJob, strError);
    ok &= Resolve(handle, "KS_GetMachineStatus", pfnGetMachineStatus, strError);
    ok &= Resolve(handle, "KS_Unlock", pfnUnlock, strError);
    ok &= Resolve(handle, "KS_Home", pfnHome, strError);
    ok &= Resolve(handle, "KS_CycleStart", pfnCycleStart, strError);
    ok &= Resolve(handle, "KS_JogStart", pfnJogStart, strError);
    ok &= Resolve(handle, "KS_JogStop", pfnJogStop, strError);
    ok &= Resolve(handle, "KS_Frame", pfnFrame, strError);
    ok &= Resolve(handle, "KS_Pause", pfnPause, strError);
    ok &= Resolve(handle, "KS_Resume", pfnResume, strError);
    ok &= Resolve(handle, "KS_IsPaused", pfnIsPaused, strError);
    ok &= Resolve(handle, "KS_JobPlacement", pfnJobPlacement, strError);
    ok &= Resolve(handle, "KS_SetUserOrigin", pfnSetUserOrigin, strError);
    ok &= Resolve(handle, "KS_AnchorPoint", pfnAnchorPoint, strError);
    ok &= Resolve(handle, "KS_ResumeJob", pfnResumeJob, strError);
    ok &= Resolve(handle, "KS_Override", pfnOverride, strError);
    ok &= Resolve(handle, "KS_GetResumePoint", pfnGetResumePoint, strError);
    ok &= Resolve(handle, "KS_GetRunLine", pfnGetRunLine, strError);
    ok &= Resolve(handle, "KS_JobProgram", pfnJobProgram, strError);
    ok &= Resolve(handle, "KS_ListPorts", pfnListPorts, strError);
    ok &= Resolve(handle, "KS_SetPortDevice", pfnSetPortDevice, strError);
    ok &= Resolve(handle, "KS_ListMachines", pfnListMachines, strError);
    ok &= Resolve(handle, "KS_GetPowerRange", pfnGetPowerRange, strError);
    ok &= Resolve(handle, "KS_SetMaxPower", pfnSetMaxPower, strError);
    ok &= Resolve(handle, "KS_GetControllerInfo", pfnGetControllerInfo, strError);
    if (!ok) {
        dlclose(handle);
        Unload();
        return false;
    }
    m_pHandle = handle;
    return true;
}

void LinkLibrary::Unload() {
    if (m_pHandle != nullptr) dlclose(m_pHandle);
    m_pHandle = nullptr;
    pfnDataProcess = nullptr;
    pfnStopNow = nullptr;
    pfnGetDataStatus = nullptr;
    pfnSetPos = nullptr;
    pfnSoloAxisMove = nullptr;
    pfnLookMachinePos = nullptr;
    pfnGetMachinePosData = nullptr;
    pfnSetReceiver = nullptr;
    pfnEstimateJob = nullptr;
    pfnGetMachineStatus = nullptr;
    pfnUnlock = nullptr;
    pfnHome = nullptr;
    pfnCycleStart = nullptr;
    pfnJogStart = nullptr;
    pfnPause = nullptr;
    pfnResume = nullptr;
    pfnIsPaused = nullptr;
    pfnJobPlacement = nullptr;
    pfnSetUserOrigin = nullptr;
    pfnAnchorPoint = nullptr;
    pfnResumeJob = nullptr;
    pfnOverride = nullptr;
    pfnGetResumePoint = nullptr;
    pfnGetRunLine = nullptr;
    pfnJobProgram = nullptr;
    pfnJogStop = nullptr;
    pfnFrame = nullptr;
    pfnListPorts = nullptr;
    pfnSetPortDevice = nullptr;
    pfnListMachines = nullptr;
    pfnGetPowerRange = nullptr;
    pfnSetMaxPower = nullptr;
    pfnGetControllerInfo = nullptr;
}
