#include "DjApplication.h"

START_JUCE_APPLICATION (DjApplication)
