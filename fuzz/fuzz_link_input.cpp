// What reaches the machine link from outside: job files sent again, the machine
// profile, and every line a controller answers. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/resume.h"
#include "link/grbl_protocol.h"
#include "link/grbl_streamer.h"
#include "link/job_file.h"
#include "link/machine_profile.h"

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
            }
            break;
        }
        case 1: {
            const dravikon::MachineProfile prof = dravikon::ParseProfile(text);
            dravikon::ParseProfile(dravikon::FormatProfile(prof));
            break;
        }
        default: {
            dravikon::GrblStreamer streamer;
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
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
        }
    }
    return 0;
}
