// The common headers plus the test framework, for the test executables.
#pragma once

#include "CommonHeaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
