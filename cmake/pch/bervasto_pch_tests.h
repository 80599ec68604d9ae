// The production set and GoogleTest, for the test executables and their support libraries.
#pragma once

#include "bervasto_pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
