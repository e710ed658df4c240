// The C entry points of libdravikon.so. Nothing thrown inside crosses them.
#include "layout/dravikon.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "link/link_service.h"

using dravikon::LinkService;

extern "C" {

KS_API int32_t KS_DataProcess(const LinkParams* pParams, const void* pData) {
    try {
        return LinkService::Instance().DataProcess(pParams, pData);
    } catch (...) {
        try {
            return LinkService::Instance().RefuseJob(pParams, "The machine link failed to prepare the job.");
        } catch (...) {
            return 0;
        }
    }
}

KS_API int32_t KS_ResumeJob(const LinkParams* pParams, const void* pData, int64_t nFromLine) {
    try {
        return LinkService::Instance().DataProcess(pParams, pData, nFromLine);
    } catch (...) {
        try {
            return LinkService::Instance().RefuseJob(pParams, "The machine link failed to prepare the job.");
        } catch (...) {
            return 0;
        }
    }
}

KS_API int32_t KS_GetResumePoint(int64_t* pLine, int64_t* pLines) {
    try {
        return LinkService::Instance().GetResumePoint(pLine, pLines);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_GetRunLine(int64_t* pExecuted, int64_t* pLines, int32_t* pExact) {
    try {
        return LinkService::Instance().GetRunLine(pExecuted, pLines, pExact);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_JobProgram(const LinkParams* pParams, const void* pData, KS_TextFn pfnText, void* pUser,
                             char* pszError, int32_t nErrorSize) {
    std::string err;
    int32_t result = 0;
    try {
        result = LinkService::Instance().JobProgram(pParams, pData, pfnText, pUser, err);
    } catch (...) {
        err = "The job's program could not be made.";
        result = 0;
    }
    if (result == 0 && pszError != nullptr && nErrorSize > 0) {
        const size_t n = std::min(err.size(), static_cast<size_t>(nErrorSize - 1));
        std::memcpy(pszError, err.data(), n);
        pszError[n] = '\0';
    }
    return result;
}

KS_API void KS_StopNow(void) {
    try {
        LinkService::Instance().StopNow();
    } catch (...) {
    }
}

KS_API int32_t KS_Pause(void) {
    try {
        return LinkService::Instance().Pause();
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_Resume(void) {
    try {
        return LinkService::Instance().Resume();
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_Override(uint8_t nByte) {
    try {
        return LinkService::Instance().Override(nByte);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_IsPaused(void) {
    try {
        return LinkService::Instance().Paused();
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_GetDataStatus(void) {
    try {
        return LinkService::Instance().Busy();
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_SetPos(int32_t nCommand, int32_t nValue, int32_t nPort, int32_t) {
    try {
        return LinkService::Instance().SetPos(nCommand, nValue, nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity, double dSpeed,
                               int32_t nPort, int32_t) {
    try {
        return LinkService::Instance().SoloAxisMove(nAxis, dDistance, bLight, nIntensity, dSpeed, nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_LookMachinePos(int32_t nPort, int32_t) {
    try {
        return LinkService::Instance().LookMachinePos(nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount) {
    try {
        return LinkService::Instance().GetMachinePosData(pTable, pCount);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_EstimateJob(const LinkParams* pParams, const void* pData, KS_JobEstimate* pOut, char* pszError,
                              int32_t nErrorSize) {
    std::string err;
    int32_t result = 0;
    try {
        result = LinkService::Instance().EstimateJob(pParams, pData, pOut, err);
    } catch (...) {
        err = "The running time could not be worked out.";
        result = 0;
    }
    if (result == 0 && pszError != nullptr && nErrorSize > 0) {
        const size_t n = std::min(err.size(), static_cast<size_t>(nErrorSize - 1));
        std::memcpy(pszError, err.data(), n);
        pszError[n] = '\0';
    }
    return result;
}

KS_API int32_t KS_JobPlacement(const LinkParams* pParams, const void* pData, KS_Placement* pOut, char* pszError,
                               int32_t nErrorSize) {
    std::string err;
    int32_t result = 0;
    try {
        result = LinkService::Instance().JobPlacement(pParams, pData, pOut, err);
    } catch (...) {
        err = "Where the job lands could not be worked out.";
        result = 0;
    }
    if (result == 0 && pszError != nullptr && nErrorSize > 0) {
        const size_t n = std::min(err.size(), static_cast<size_t>(nErrorSize - 1));
        std::memcpy(pszError, err.data(), n);
        pszError[n] = '\0';
    }
    return result;
}

KS_API int32_t KS_SetUserOrigin(int32_t nPort) {
    try {
        return LinkService::Instance().SetUserOrigin(nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_AnchorPoint(int32_t nAnchor, double* pX, double* pY) {
    try {
        return LinkService::Instance().AnchorPoint(nAnchor, pX, pY);
    } catch (...) {
        return 0;
    }
}

KS_API void KS_SetReceiver(KS_MessageFn pfnReceiver, void* pUser, const char* pszDataDir) {
    try {
        LinkService::Instance().SetReceiver(pfnReceiver, pUser, pszDataDir);
    } catch (...) {
    }
}

KS_API int32_t KS_GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus) {
    try {
        return LinkService::Instance().GetMachineStatus(nPort, pStatus);
    } catch (...) {
        return -1;
    }
}

KS_API int32_t KS_Unlock(int32_t nPort) {
    try {
        return LinkService::Instance().Unlock(nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_Home(int32_t nPort) {
    try {
        return LinkService::Instance().Home(nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_CycleStart(int32_t nPort) {
    try {
        return LinkService::Instance().CycleStart(nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort) {
    try {
        return LinkService::Instance().JogStart(nAxis, nDirection, dSpeed, nPort);
    } catch (...) {
        return 0;
    }
}

KS_API void KS_JogStop(void) {
    try {
        LinkService::Instance().JogStop();
    } catch (...) {
    }
}

KS_API int32_t KS_Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                        int32_t nPort) {
    try {
        return LinkService::Instance().Frame(dMinX, dMinY, dMaxX, dMaxY, nIntensity, dSpeed, nPort);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_ListPorts(KS_PortInfo* pTable, int32_t nMax) {
    try {
        return LinkService::Instance().ListPorts(pTable, nMax);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_GetControllerInfo(int32_t nPort, KS_ControllerInfo* pInfo) {
    try {
        return LinkService::Instance().GetControllerInfo(nPort, pInfo);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_ListMachines(KS_MachineInfo* pTable, int32_t nMax) {
    try {
        return LinkService::Instance().ListMachines(pTable, nMax);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize) {
    std::string error;
    int32_t r = 0;
    try {
        r = LinkService::Instance().SetPortDevice(nPort, pszDevice, error);
    } catch (...) {
        error = "The machine link failed to write machine.ini.";
        r = 0;
    }
    if (r == 0 && pszError != nullptr && nErrorSize > 0) {
        const size_t n = std::min(error.size(), static_cast<size_t>(nErrorSize - 1));
        std::memcpy(pszError, error.data(), n);
        pszError[n] = '\0';
    }
    return r;
}

KS_API int32_t KS_GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower) {
    try {
        return LinkService::Instance().GetPowerRange(nPort, pFullPower, pMaxPower);
    } catch (...) {
        return 0;
    }
}

KS_API int32_t KS_SetMaxPower(int32_t nPort, int32_t nMaxPower, char* pszError, int32_t nErrorSize) {
    std::string error;
    int32_t r = 0;
    try {
        r = LinkService::Instance().SetMaxPower(nPort, nMaxPower, error);
    } catch (...) {
        error = "The machine link failed to write machine.ini.";
        r = 0;
    }
    if (r == 0 && pszError != nullptr && nErrorSize > 0) {
        const size_t n = std::min(error.size(), static_cast<size_t>(nErrorSize - 1));
        std::memcpy(pszError, error.data(), n);
        pszError[n] = '\0';
    }
    return r;
}

}  // extern "C"
