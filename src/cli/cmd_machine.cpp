// corvexa-cli unlock, home, resume and status: recover a machine left in alarm and look at
// what the controller is doing, through the same machine-link calls as the window.
#include <chrono>
#include <memory>
#include <thread>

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

CLI::App* AddPortCommand(CLI::App& app, const char* name, const char* help, std::shared_ptr<int> port) {
    CLI::App* cmd = app.add_subcommand(name, help);
    cmd->add_option("--port", *port, "Port 1..8 (COM1..COM8 of machine.ini)")->required()->check(CLI::Range(1, 8));
    return cmd;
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
        {"resume", "Resume a controller in feed hold (cycle start, ~) on a port", &LinkLibrary::pfnResume},
    };
    for (const Command& c : commands) {
        auto port = std::make_shared<int>(0);
        CLI::App* cmd = AddPortCommand(app, c.name, c.help, port);
        cmd->callback([&ctx, port, call = c.call] {
            ctx.Startup();
            LinkLibrary lib;
            LoadLink(lib);
            const std::string answer = RunMachineCommand(lib, [&] { return (lib.*call)(*port); });
            PrintJson(nlohmann::json{{"port", *port}, {"answer", answer}}.dump());
        });
    }

    auto port = std::make_shared<int>(0);
    CLI::App* cmd = AddPortCommand(
        app, "status", "Print the controller's state, positions and the settings the link relies on", port);
    cmd->callback([&ctx, port] {
        ctx.Startup();
        LinkLibrary lib;
        LoadLink(lib);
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
        PrintJson(StatusJson(*port, st).dump());
    });
}
