// The port list of the machine and output dialogs without their windows: COM1..COM8 of
// machine.ini, each with what is known of its device, followed by the serial devices
// present that no COM entry opens. Choosing one of those writes it into a COM entry
// (through the machine link, which keeps machine.ini), so that the port number 1..8
// every caller stores keeps working: the first entry from COM2 on whose device is not
// there, else the port in use (COM8 when that is the simulated controller's COM1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/dravikon.h"

class LinkLibrary;

// The two calls of the machine link the list needs.
class IPortLink {
public:
    virtual ~IPortLink() = default;
    // KS_ListPorts: the records (null table: how many there are).
    virtual int32_t ListPorts(KS_PortInfo* pTable, int32_t nMax) = 0;
    // KS_SetPortDevice: 1, or 0 with the reason in pszError.
    virtual int32_t SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize) = 0;
    // KS_GetPowerRange: 1 when the controller's full power ($30) and the machine's
    // MaxPower on the port are known and differ.
    virtual int32_t GetPowerRange(int32_t /*nPort*/, int32_t* /*pFullPower*/, int32_t* /*pMaxPower*/) { return 0; }
    // KS_SetMaxPower: 1, or 0 with the reason in pszError.
    virtual int32_t SetMaxPower(int32_t /*nPort*/, int32_t /*nMaxPower*/, char* /*pszError*/, int32_t /*nErrorSize*/) {
        return 0;
    }
};

// The two calls through a loaded libdravikon.so (nothing when it is not loaded).
class LibraryPortLink : public IPortLink {
public:
    explicit LibraryPortLink(LinkLibrary& lib) : m_lib(lib) {}
    int32_t ListPorts(KS_PortInfo* pTable, int32_t nMax) override;
    int32_t SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize) override;
    int32_t GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower) override;
    int32_t SetMaxPower(int32_t nPort, int32_t nMaxPower, char* pszError, int32_t nErrorSize) override;

private:
    LinkLibrary& m_lib;
};

// The fix offered after the link refused work because the controller's full power
// ($30) is not the machine's MaxPower: making MaxPower the controller's, in
// machine.ini, once the operator agrees.
class CPowerFix {
public:
    // Reads the power range of port nPort (1..8): true when the two differ, and
    // Question() asks whether to make them agree.
    bool Check(IPortLink* pLink, int nPort);
    const std::string& Question() const { return m_strQuestion; }
    // The same for the status: "$30=255, MaxPower 1000: laser work refused".
    const std::string& Note() const { return m_strNote; }
    // The operator agreed: MaxPower becomes the controller's full power. The sentence
    // to show: done (output the job again), or why it could not be written.
    std::string Apply(IPortLink* pLink);

private:
    int m_nPort = 0;
    int32_t m_nFull = -1, m_nMax = 0;
    std::string m_strQuestion;
    std::string m_strNote;
};

// The controller row of the machine dialog's status: "grblHAL 1.1f.20230129, buffer
// 1024 bytes", or that it was not recognised and is worked as GRBL 1.1.
std::string ControllerInWords(const KS_ControllerInfo& info);

class CPortChoice {
public:
    // Reads the list from the link; without a link (not loaded) only COM1..COM8.
    void Fill(IPortLink* pLink);

    // Entries as the list shows them: 0..7 are COM1..COM8, then the devices present.
    size_t Count() const { return m_items.size(); }
    std::string ItemText(size_t nPos) const;
    // The text of one record: "COM2  FTDI FT232R (/dev/ttyUSB0)", "COM3  Diode: …", "/dev/ttyACM7".
    static std::string TextOf(const KS_PortInfo& port);
    // The whole device of an entry, for its tooltip: "/dev/serial/by-id/… → /dev/ttyUSB0".
    std::string ItemDevice(size_t nPos) const;
    const KS_PortInfo& Item(size_t nPos) const { return m_items[nPos]; }

    // Position nPos was chosen while port nCurrentPort (1..8) was in use. A COM entry
    // is that port. A device is written into a COM entry first; the list is read
    // again. Returns the port (1..8) now meant, or 0 with the link's sentence in
    // strError (the port in use stays).
    int Choose(IPortLink* pLink, int nPos, int nCurrentPort, std::string& strError);
    // The position of port nPort (1..8) in the list.
    static int PositionOf(int nPort) { return nPort >= 1 && nPort <= 8 ? nPort - 1 : 0; }

    // The COM entry a device chosen now would go into.
    int EntryForDevice(int nCurrentPort) const;

    // After a device was written into an entry: "COM2 now opens /dev/serial/by-id/…." ("" else).
    const std::string& Note() const { return m_strNote; }

    // The machine list: the default machine (0), then each named machine of
    // machine.ini ([Machine:NAME] with a Port=), as the COM entries name them, in the
    // order of their ports. A machine's settings (work area, MaxPower, motion limits,
    // controller) follow its port, so choosing a machine is choosing its port.
    size_t MachineCount() const { return m_machinePorts.size() + 1; }
    // "Default machine", "Diode (COM3)".
    std::string MachineText(size_t nPos) const;
    // The entry of the machine that runs on port nPort (1..8): a named machine's, else
    // 0, the default machine.
    int MachinePosition(int nPort) const;
    // The port machine nPos runs on, chosen while port nCurrentPort is in use: a named
    // machine's own port; for the default machine the port in use unless a named
    // machine has it, else the first COM entry none has. 0 with one sentence in
    // strError when there is none (every entry is a named machine's) or nPos is no entry.
    int MachinePort(int nPos, int nCurrentPort, std::string& strError) const;

private:
    std::string m_strNote;
    std::vector<KS_PortInfo> m_items;
    std::vector<int> m_machinePorts;  // the ports of the named machines, in order
};
