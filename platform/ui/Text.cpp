#include "platform/ui/Text.h"

namespace ui {

Text::Text() = default;
Text::~Text() = default;

}  // namespace ui
