// Added segment kMachineSegment of the interface-text table: what the machine dialog
// shows beyond its original controls (live status, unlock and homing, jogging,
// framing) and the notes on typed values it refuses or limits.
#include "engine/text/added_texts.h"

namespace {

// A row's position is its entry number; the numbers at the line ends are only notes, so a row put
// in the middle renumbers all that follow and belongs at the end instead. The alarm texts run in
// code order, entry = 34 + code: ALARM:8 is entry 42, the limit switch that could not be cleared.
// The formula holds for codes 1 to 10 only, as code 0 would give the homing setting's message (34)
// and code 11 would give "Unlocked." (45), so a code needs a range test before it is turned into
// an entry.
const AddedText kMachineTexts[] = {
    {"Machine status", "机器状态"},                                           // 0
    {"State", "状态"},                                                       // 1
    {"Work position (mm)", "工作坐标(mm)"},                                   // 2
    {"Machine position (mm)", "机械坐标(mm)"},                                // 3
    {"Feed (mm/min)", "速度(mm/min)"},                                        // 4
    {"Laser power", "激光功率"},                                              // 5
    {"Unlock", "解锁"},                                                       // 6
    {"Home", "回原点"},                                                       // 7
    {"Jog", "点动"},                                                          // 8
    {"Hold to jog", "按住点动"},                                              // 9
    {"Step", "单步"},                                                         // 10
    {"Step (mm)", "步距(mm)"},                                                // 11
    {"Frame", "走边框"},                                                      // 12
    {"Laser on while framing", "走边框时开激光"},                             // 13
    {"Frame power (%)", "边框功率(%)"},                                       // 14
    {"Frame speed (m/min)", "边框速度(m/min)"},                               // 15
    {"Idle", "空闲"},                                                         // 16
    {"Running", "运行中"},                                                    // 17
    {"Hold", "暂停"},                                                         // 18
    {"Jogging", "点动中"},                                                    // 19
    {"Alarm", "报警"},                                                        // 20
    {"Door open", "安全门打开"},                                              // 21
    {"Check mode", "检查模式"},                                               // 22
    {"Homing", "回原点中"},                                                   // 23
    {"Sleep", "休眠"},                                                        // 24
    {"Not connected", "未连接"},                                              // 25
    {"No answer from the controller", "控制器无应答"},                        // 26
    {"The distance is not a number; nothing was sent.", "距离不是数字，未发送。"},   // 27
    {"The speed is not a number or is negative; nothing was sent.", "速度不是数字或为负数，未发送。"},  // 28
    {"The power was limited to 0..100 percent.", "功率已限制在0到100%之间。"},        // 29
    {"The distance is beyond the machine's travel of %1 mm; nothing was sent.",
     "距离超出机器行程 %1 mm，未发送。"},                                     // 30
    {"The step must be a positive number; nothing was sent.", "步距必须是正数，未发送。"},  // 31
    {"The job is larger than the machine's travel; it was not framed.", "作业超出机器行程，未走边框。"},  // 32
    {"Nothing to frame: the document is empty.", "文档为空，无可走边框。"},   // 33
    {"Homing is not enabled on the controller ($22=0).", "控制器未启用回原点($22=0)。"},  // 34
    {"hard limit triggered; home the machine again", "触发硬限位，请重新回原点"},      // 35 ALARM:1
    {"motion target beyond the machine's travel", "运动目标超出机器行程"},             // 36 ALARM:2
    {"reset while moving; home the machine again", "运动中复位，请重新回原点"},        // 37 ALARM:3
    {"probe not in its expected state", "探针状态不符"},                               // 38 ALARM:4
    {"probe did not touch", "探针未接触"},                                             // 39 ALARM:5
    {"homing reset", "回原点被复位"},                                                  // 40 ALARM:6
    {"safety door opened while homing", "回原点时安全门被打开"},                       // 41 ALARM:7
    {"homing failed: could not clear the limit switch", "回原点失败：无法离开限位开关"},  // 42 ALARM:8
    {"homing failed: no switch found", "回原点失败：未找到限位开关"},                  // 43 ALARM:9
    {"emergency stop", "急停"},                                                        // 44 ALARM:10
    {"Unlocked.", "已解锁。"},                                                         // 45
    {"Homing done.", "回原点完成。"},                                                  // 46
    {"Framing done.", "走边框完成。"},                                                 // 47
    {"Jog (arrow keys, Page Up/Down)", "点动(方向键、Page Up/Down)"},                  // 48
    {"The connection to the controller was lost.", "与控制器的连接已断开。"},          // 49
};

}  // namespace

// The array's length goes into the span, so a row added at the end is passed on with no count to
// update. The rows have static storage and the span stays valid for the whole run. Each row holds
// the English wording first and the Chinese second; both versions of entry 30 carry %1 for the
// travel in mm, and a new wording has to keep it. Entries 27, 28, 30 and 31 tell the user that
// nothing was sent, while 29 reports a value that was limited, so they fit only where the code
// really refuses or limits. The alarm texts start in lower case and have no full stop, unlike the
// full sentences around them.
std::span<const AddedText> MachineTexts() { return kMachineTexts; }
