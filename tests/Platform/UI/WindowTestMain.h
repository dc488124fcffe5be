#pragma once

namespace testkit
{

// False when neither a display nor Xvfb was found (window tests skip).
bool windowTestsHaveADisplay();

} // namespace testkit
