// Added segment kWelcomeSegment of the interface-text table: captions that the
// built-in set keeps in the wording of the dialogs' own resources, and the day-one
// texts of the window. Entry numbers are those of WelcomeText (texts_welcome.h).
#include "engine/text/added_texts.h"

namespace {

constexpr AddedText kWelcomeTexts[] = {
    {"Multiple copies", "Несколько копий"},
    {"Cut/engrave", "Резка/гравировка"},
    {"Edit the figures' contours", "Редактирование обротки контуров"},
    {"X %1  Y %2 mm", "X %1  Y %2 毫米"},
    {"%1 × %2 mm", "%1 × %2 毫米"},
    {"Cancel", "取消"},
};

}  // namespace

std::span<const AddedText> WelcomeTexts() { return kWelcomeTexts; }
