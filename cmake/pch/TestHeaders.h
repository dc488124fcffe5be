// The project's headers plus the test framework, for the test executables.
#pragma once

#include "ProjectHeaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
