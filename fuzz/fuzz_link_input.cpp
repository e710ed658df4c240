// What reaches the machine link from outside: job files sent again, the machine
// profile (its named machines and port entries), and every line a controller answers
// (greetings and build information too). The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/controller_kind.h"
#include "link/resume.h"
#include "link/grbl_protocol.h"
#include "link/grbl_streamer.h"
#include "link/job_file.h"
#include "link/machine_profile.h"
#include "link/program_check.h"
#include "link/port_list.h"
#include "link/tcp_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const std::string text(p, size - 1);
    switch (data[0] % 3) {
        case 0: {
            std::string out, err;
            if (dravikon::PrepareJobFileText(p, size - 1, out, err)) {
                dravikon::AxesUsed(out);
                // Where a job file's moves go, and the state a resume restores in it.
                dravikon::Program program;
                program.strHead = out;
                double x0, y0, x1, y1;
                bool current = false;
                dravikon::ProgramPositions(program, x0, y0, x1, y1, current);
                const uint64_t lines = program.LineCount();
                dravikon::Program resumed;
                uint64_t pre = 0;
                dravikon::ResumedProgram(program, lines / 2 + 1, resumed, pre, err);
                // The highest power it asks for, against a controller's full power.
                dravikon::PowerUse use;
                use.dHighestS = dravikon::HighestPower(out);
                dravikon::PowerRangeProblem(use, 255, "COM2");
            }
            break;
        }
        case 1: {
            const dravikon::MachineProfile prof = dravikon::ParseProfile(text);
            dravikon::ParseProfile(dravikon::FormatProfile(prof));
            for (int port = 0; port <= 9; ++port) dravikon::ProfileForPort(prof, port);
            for (const auto& m : prof.machines) dravikon::FindMachine(prof, m.strName);
            std::string err;
            for (int port = 1; port <= 8; ++port) {
                dravikon::TcpAddress a;
                dravikon::ParseTcpAddress(prof.Device(port), a, err);
                dravikon::CheckPortDevice(prof.Device(port), err);
            }
            break;
        }
        default: {
            dravikon::GrblStreamer streamer;
            dravikon::ControllerIdentity id;
            size_t start = 0;
            while (start <= text.size()) {
                size_t nl = text.find('\n', start);
                const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                if (streamer.CanSend(line)) streamer.Sent(line);
                streamer.OnLine(line);
                dravikon::Status st;
                dravikon::ParseStatus(line, st);
                std::string name;
                double v[6];
                int n = 0;
                dravikon::ParseOffsetLine(line, name, v, n);
                dravikon::ParseActiveWcs(line);
                dravikon::DescribeAnswer(line);
                dravikon::AnswerInWords(line);
                dravikon::ControllerInfo info;
                dravikon::ParseSetting(line, info);
                dravikon::StateCode(st.strState);
                dravikon::GrblStreamer::IsMemoryWrite(line);
                if (!dravikon::ReadGreeting(line, id)) dravikon::ReadBuildInfo(line, id);
                dravikon::DescribeByIdName(line);
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            size_t buffer = 0;
            std::string err;
            dravikon::ChooseRxBuffer(id, static_cast<long long>(size) - 1, dravikon::ControllerChoice(), "COM1", buffer, err);
        }
    }
    return 0;
}
