#pragma once

// Everything of the task library in one include.

#include "platform/core/CancellationToken.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCombinators.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/Waits.h"
