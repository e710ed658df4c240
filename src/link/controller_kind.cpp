#include "link/controller_kind.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "layout/number_text.h"

namespace dravikon {
namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == '\r' || s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    return s;
}

// The word up to the first space or bracket.
std::string_view Word(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '[' && s[n] != ']' && s[n] != ':') ++n;
    return s.substr(0, n);
}

int Major(std::string_view version) {
    int v = -1;
    const auto r = std::from_chars(version.data(), version.data() + version.size(), v);
    return r.ec == std::errc() ? v : -1;
}

// A number of a build line as a count: -1 when it is no number; huge claims are kept huge.
long long Count(std::string_view s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return -1;
    if (v < 0) return 0;
    if (v > 1e15) return 1000000000000000LL;
    return static_cast<long long>(v);
}

bool Iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string Bytes(long long n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

const char* KindName(ControllerKind kind) {
    switch (kind) {
        case ControllerKind::Grbl: return "GRBL";
        case ControllerKind::GrblHal: return "grblHAL";
        case ControllerKind::FluidNC: return "FluidNC";
        case ControllerKind::Unknown: break;
    }
    return "unknown";
}

bool ParseKindSetting(std::string_view text, bool& bAuto, ControllerKind& kind) {
    text = Trimmed(text);
    if (Iequals(text, "auto")) {
        bAuto = true;
        return true;
    }
    const std::pair<const char*, ControllerKind> names[] = {
        {"grbl", ControllerKind::Grbl}, {"grblhal", ControllerKind::GrblHal}, {"fluidnc", ControllerKind::FluidNC}};
    for (const auto& [name, k] : names) {
        if (Iequals(text, name)) {
            bAuto = false;
            kind = k;
            return true;
        }
    }
    return false;
}

bool ReadGreeting(std::string_view line, ControllerIdentity& id) {
    line = Trimmed(line);
    if (line.rfind("GrblHAL ", 0) == 0) {
        id.kind = ControllerKind::GrblHal;
        id.strVersion = std::string(Word(line.substr(8)));
        return true;
    }
    if (line.rfind("Grbl ", 0) != 0) return false;
    const std::string_view version = Word(line.substr(5));
    const size_t fluid = line.find("[FluidNC v");
    if (fluid != std::string_view::npos) {
        id.kind = ControllerKind::FluidNC;
        id.strVersion = std::string(Word(line.substr(fluid + 10)));
        return true;
    }
    const int major = Major(version);
    if (major >= 0 && major < 1) {
        id.strTooOld = "Grbl " + std::string(version);
        return true;
    }
    if (id.kind == ControllerKind::Unknown) id.kind = ControllerKind::Grbl;
    id.strVersion = std::string(version);
    return true;
}

bool ReadBuildInfo(std::string_view line, ControllerIdentity& id) {
    line = Trimmed(line);
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
    const std::string_view body = line.substr(1, line.size() - 2);
    if (!body.empty() && std::isdigit(static_cast<unsigned char>(body.front()))) {  // [0.9j.20160726:]
        const int major = Major(body);
        if (major >= 0 && major < 1) id.strTooOld = "Grbl " + std::string(Word(body));
        return major >= 0;
    }
    if (body.rfind("VER:", 0) == 0) {
        const std::string_view ver = body.substr(4);
        const size_t fluid = ver.find("FluidNC v");
        if (fluid != std::string_view::npos) {
            id.kind = ControllerKind::FluidNC;
            id.strVersion = std::string(Word(ver.substr(fluid + 9)));
            return true;
        }
        const std::string_view version = Word(ver);
        const int major = Major(version);
        if (major >= 0 && major < 1) {
            id.strTooOld = "Grbl " + std::string(version);
        } else if (id.kind == ControllerKind::Unknown && major == 1) {
            id.kind = ControllerKind::Grbl;
        }
        if (id.kind != ControllerKind::FluidNC) id.strVersion = std::string(version);
        return true;
    }
    if (body.rfind("FIRMWARE:", 0) == 0) {
        if (Iequals(Trimmed(body.substr(9)), "grblHAL")) id.kind = ControllerKind::GrblHal;
        else if (Iequals(Trimmed(body.substr(9)), "FluidNC")) id.kind = ControllerKind::FluidNC;
        return true;
    }
    if (body.rfind("OPT:", 0) == 0) {
        // [OPT:letters,blocks,rxbytes(,axes,...)]
        std::string_view rest = body.substr(4);
        size_t comma = rest.find(',');
        id.strOptions = std::string(rest.substr(0, comma));
        for (int field = 1; comma != std::string_view::npos && field <= 3; ++field) {
            rest.remove_prefix(comma + 1);
            comma = rest.find(',');
            const long long n = Count(rest.substr(0, comma));
            if (field == 1 && n > 0) id.nPlannerBlocks = n > 100000 ? 100000 : static_cast<int>(n);
            if (field == 2 && n >= 0) id.nRxBuffer = n;
            if (field == 3 && n > 0 && n <= 9 && id.nAxes == 0) id.nAxes = static_cast<int>(n);
        }
        return true;
    }
    if (body.rfind("AXS:", 0) == 0) {
        // [AXS:4:XYZA]
        const std::string_view rest = body.substr(4);
        const size_t colon = rest.find(':');
        const long long n = Count(rest.substr(0, colon));
        if (n > 0 && n <= 9) {
            id.nAxes = static_cast<int>(n);
            id.strAxes.clear();
            if (colon != std::string_view::npos)
                for (char c : rest.substr(colon + 1))
                    if (std::isalpha(static_cast<unsigned char>(c)) && id.strAxes.size() < 9)
                        id.strAxes += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return true;
    }
    return false;
}

bool IsOldStatusReport(std::string_view line) {
    line = Trimmed(line);
    if (line.size() < 8 || line.front() != '<' || line.back() != '>') return false;
    const size_t comma = line.find(',');
    const size_t bar = line.find('|');
    return comma != std::string_view::npos && (bar == std::string_view::npos || comma < bar) &&
           line.find("Pos:") != std::string_view::npos;
}

ControllerKind EffectiveKind(const ControllerIdentity& id, const ControllerChoice& choice) {
    if (!choice.bAuto) return choice.kind;
    return id.kind == ControllerKind::Unknown ? ControllerKind::Grbl : id.kind;
}

bool ChooseRxBuffer(const ControllerIdentity& id, long long nBfFree, const ControllerChoice& choice,
                    const std::string& strWho, size_t& nBytes, std::string& strError) {
    nBytes = kStockRxBuffer;
    if (choice.nRxBuffer > 0) {
        nBytes = static_cast<size_t>(choice.nRxBuffer);
        return true;
    }
    if (!choice.bAuto && choice.kind == ControllerKind::Grbl) return true;
    auto implausible = [&](long long n, const char* how) {
        strError = "The controller on " + strWho + " reports a receive buffer of " + Bytes(n) + " (" + how +
                   "), which no controller has (" + std::to_string(kMinRxBuffer) + " to " + std::to_string(kMaxRxBuffer) +
                   " bytes); set RxBuffer= in machine.ini to its real size, or Controller=grbl.";
        return false;
    };
    if (id.nRxBuffer >= 0) {
        if (id.nRxBuffer < kMinRxBuffer || id.nRxBuffer > kMaxRxBuffer) return implausible(id.nRxBuffer, "$I");
        nBytes = static_cast<size_t>(id.nRxBuffer);
        return true;
    }
    if (nBfFree >= 0) {
        if (nBfFree == 0 || nBfFree > kMaxRxBuffer) return implausible(nBfFree, "the Bf: field while idle");
        if (nBfFree > static_cast<long long>(kStockRxBuffer)) nBytes = static_cast<size_t>(nBfFree);
    }
    return true;
}

namespace {

// A power as GRBL's settings show it: whole numbers without decimals, else up to three.
std::string PowerText(double v) {
    std::string s = FormatNumber(std::round(v * 1000.0) / 1000.0, 3);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::string PowerRangeProblem(const PowerUse& use, double dFullPower, const std::string& strWho) {
    if (dFullPower < 0 || !std::isfinite(dFullPower)) return "";
    const std::string full = PowerText(dFullPower);
    const std::string controller = "the controller on " + strWho + " burns at full power at S" + full + " ($30=" + full + ")";
    if (use.bFromProfile) {
        const double mine = use.nMaxPower;
        if (std::fabs(mine - dFullPower) <= 0.5) return "";
        const std::string max = std::to_string(use.nMaxPower);
        const std::string where = use.strMachine.empty() ? "[Machine]" : "[Machine:" + use.strMachine + "]";
        std::string out = "The power range does not match: " + controller + ", but machine.ini writes full power as S" +
                          max + " (MaxPower=" + max + " under " + where + ")";
        // The share of the range that still means what it says, in tenths of a percent, rounded down.
        auto share = [](double part, double whole) { return FormatNumber(std::floor(part / whole * 1000.0) / 10.0, 1); };
        if (mine > dFullPower)
            out += ", so every power above " + share(dFullPower, mine) + " % would burn at full power";
        else
            out += ", so the laser would never get more than " + share(mine, dFullPower) + " % of its power";
        return out + ". Set MaxPower=" + PowerText(std::round(dFullPower)) + " under " + where +
               " in machine.ini, or send $30=" + max + " to the controller.";
    }
    if (use.dHighestS <= dFullPower + 0.0005) return "";
    const std::string asked = PowerText(use.dHighestS);
    return "The job file asks for S" + asked + ", but " + controller + " and would burn at full power for every S above " +
           full + ". Make the file again for MaxPower=" + PowerText(std::round(dFullPower)) + ", or send $30=" + asked +
           " to the controller if S" + asked + " is its full power.";
}

}  // namespace dravikon
