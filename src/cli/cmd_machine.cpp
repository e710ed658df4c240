// corvexa-cli unlock, home, resume, status and ports: recover a machine left in alarm, look at
// what the controller is doing and at the ports there are, through the same
// machine-link calls as the window.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_context.h"
#include "cli/link_run.h"
#include "engine/settings/data_dir.h"

namespace {

constexpr int kStatusWaitMs = 15000;  // longer than any connect timeout the profile allows to matter

// {"X": v, "Y": v, …} for the axes the controller reports.
nlohmann::json PerAxis(const double* values, int nAxes) {
    static const char kLetters[] = "XYZABC";
    nlohmann::json out = nlohmann::json::object();
    for (int a = 0; a < nAxes && a < 6; ++a) out[std::string(1, kLetters[a])] = values[a];
    return out;
}

nlohmann::json Known(double v) { return v > 0 ? nlohmann::json(v) : nlohmann::json(nullptr); }

nlohmann::json Flag(int32_t v) { return v < 0 ? nlohmann::json(nullptr) : nlohmann::json(v == 1); }

nlohmann::json StatusJson(int port, const KS_MachineStatus& st) {
    const int axes = st.nAxes > 0 ? st.nAxes : 3;
    const double* travel = st.dMaxTravel;
    nlohmann::json settings = {
        {"homingEnabled", Flag(st.bHomingEnabled)},
        {"laserMode", Flag(st.bLaserMode)},
        {"maxPower", Known(st.dMaxPower)},
        {"maxTravel", {{"X", Known(travel[0])}, {"Y", Known(travel[1])}, {"Z", Known(travel[2])}}},
        {"maxRate", {{"X", Known(st.dMaxRate[0])}, {"Y", Known(st.dMaxRate[1])}, {"Z", Known(st.dMaxRate[2])}}},
        {"acceleration",
         {{"X", Known(st.dAcceleration[0])}, {"Y", Known(st.dAcceleration[1])}, {"Z", Known(st.dAcceleration[2])}}},
    };
    return {
        {"port", port},
        {"state", st.szState},
        {"subState", st.nSubState >= 0 ? nlohmann::json(st.nSubState) : nlohmann::json(nullptr)},
        {"axes", st.szAxes},
        {"machinePosition", PerAxis(st.dMachinePos, axes)},
        {"workPosition", PerAxis(st.dWorkPos, axes)},
        {"feed", st.dFeed},
        {"power", st.dPower},
        {"lastAlarm", st.nLastAlarm > 0 ? nlohmann::json(st.nLastAlarm) : nlohmann::json(nullptr)},
        {"jobRunning", st.bJobRunning == 1},
        {"message", st.szMessage},
        {"settings", settings},
    };
}

nlohmann::json Text(const char* s) { return *s != '\0' ? nlohmann::json(s) : nlohmann::json(nullptr); }

// The ports of machine.ini and the serial devices present, as KS_ListPorts gives them.
nlohmann::json PortsJson(LinkLibrary& lib) {
    std::vector<KS_PortInfo> table(static_cast<size_t>(std::max(8, lib.pfnListPorts(nullptr, 0)) + 8));
    const int32_t n = lib.pfnListPorts(table.data(), static_cast<int32_t>(table.size()));
    nlohmann::json ports = nlohmann::json::array();
    for (int32_t i = 0; i < n; ++i) {
        const KS_PortInfo& p = table[static_cast<size_t>(i)];
        ports.push_back({
            {"port", p.nComPort > 0 ? nlohmann::json(p.nComPort) : nlohmann::json(nullptr)},
            {"device", p.szDevice},
            {"present", p.bPresent == 1},
            {"target", Text(p.szTarget)},
            {"description", Text(p.szDescription)},
            {"machine", Text(p.szMachine)},
        });
    }
    return {{"ports", ports}};
}

CLI::App* AddPortCommand(CLI::App& app, const char* name, const char* help, std::shared_ptr<PortCliOptions> port) {
    CLI::App* cmd = app.add_subcommand(name, help);
    AddPortOptions(cmd, *port, true);
    return cmd;
}

// The port of --port or --machine, one of which is needed.
int CommandPort(LinkLibrary& lib, const PortCliOptions& opts) {
    if (opts.nPort == 0 && opts.strMachine.empty()) throw CliBadArgument("--port or --machine is required.");
    return ResolvePort(lib, opts);
}

}  // namespace

void AddMachineCommands(CLI::App& app, CliContext& ctx) {
    struct Command {
        const char* name;
        const char* help;
        decltype(LinkLibrary::pfnUnlock) LinkLibrary::*call;
    };
    const Command commands[] = {
        {"unlock", "Clear the controller's alarm ($X) on a port", &LinkLibrary::pfnUnlock},
        {"home", "Run the controller's homing cycle ($H) on a port", &LinkLibrary::pfnHome},
        {"resume", "Resume a controller in feed hold (cycle start, ~) on a port", &LinkLibrary::pfnCycleStart},
    };
    for (const Command& c : commands) {
        auto opts = std::make_shared<PortCliOptions>();
        CLI::App* cmd = AddPortCommand(app, c.name, c.help, opts);
        cmd->callback([&ctx, opts, call = c.call] {
            ctx.Startup();
            LinkLibrary lib;
            LoadLink(lib);
            const int port = CommandPort(lib, *opts);
            const std::string answer = RunMachineCommand(lib, [&] { return (lib.*call)(port); });
            PrintJson(nlohmann::json{{"port", port}, {"answer", answer}}.dump());
        });
    }

    {
        auto port = std::make_shared<int>(0);
        auto device = std::make_shared<std::string>();
        CLI::App* cmd = app.add_subcommand(
            "ports", "List COM1..COM8 of machine.ini and the serial devices present; with --port and --device, "
                     "write a device into a COM entry first");
        cmd->add_option("--port", *port, "Port 1..8 whose entry --device replaces")->check(CLI::Range(1, 8));
        cmd->add_option("--device", *device, "sim, tcp://HOST:PORT or a device path, e.g. /dev/serial/by-id/...");
        cmd->callback([&ctx, port, device] {
            ctx.Startup();
            if ((*port != 0) != !device->empty()) throw CliError("--port and --device go together.");
            LinkLibrary lib;
            LoadLink(lib);
            lib.pfnSetReceiver(nullptr, nullptr, g_strDataDir.c_str());
            if (*port != 0) {
                char error[512] = {};
                if (lib.pfnSetPortDevice(*port, device->c_str(), error, sizeof error) != 1) throw CliError(error);
            }
            PrintJson(PortsJson(lib).dump());
        });
    }

    auto opts = std::make_shared<PortCliOptions>();
    CLI::App* cmd = AddPortCommand(
        app, "status", "Print the controller's state, positions and the settings the link relies on", opts);
    auto matchPower = std::make_shared<bool>(false);
    cmd->add_flag("--match-power", *matchPower,
                  "When the controller's full power ($30) is not the machine's MaxPower, write it as MaxPower into "
                  "machine.ini");
    cmd->callback([&ctx, opts, matchPower] {
        ctx.Startup();
        LinkLibrary lib;
        LoadLink(lib);
        const auto port = std::make_shared<int>(CommandPort(lib, *opts));
        lib.pfnSetReceiver(nullptr, nullptr, g_strDataDir.c_str());
        KS_MachineStatus st{};
        int32_t result = 0;
        const auto start = std::chrono::steady_clock::now();
        while ((result = lib.pfnGetMachineStatus(*port, &st)) == 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kStatusWaitMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (result != 1)
            throw CliError(st.szMessage[0] != '\0' ? st.szMessage
                                                  : "No status came from COM" + std::to_string(*port) + ".");
        nlohmann::json j = StatusJson(*port, st);
        KS_ControllerInfo who{};
        if (lib.pfnGetControllerInfo(*port, &who) == 1) {
            j["controller"] = {
                {"kind", who.szKind},
                {"recognised", who.bRecognised == 1},
                {"version", Text(who.szVersion)},
                {"options", Text(who.szOptions)},
                {"rxBuffer", who.nRxBuffer},
                {"plannerBlocks", who.nPlannerBlocks > 0 ? nlohmann::json(who.nPlannerBlocks) : nlohmann::json(nullptr)},
            };
        }
        // The power range: the controller's full power against the machine's MaxPower.
        int32_t full = -1, max = 0;
        const bool differs = lib.pfnGetPowerRange(*port, &full, &max) == 1;
        nlohmann::json power = {{"fullPower", full >= 0 ? nlohmann::json(full) : nlohmann::json(nullptr)},
                                {"maxPower", max},
                                {"matches", full >= 0 ? nlohmann::json(!differs) : nlohmann::json(nullptr)}};
        if (*matchPower && differs) {
            char error[512] = {};
            if (lib.pfnSetMaxPower(*port, full, error, sizeof error) != 1) throw CliError(error);
            power["maxPower"] = full;
            power["matches"] = true;
            power["written"] = true;
        }
        j["powerRange"] = power;
        PrintJson(j.dump());
    });
}
