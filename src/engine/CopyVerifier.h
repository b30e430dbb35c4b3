#pragma once

#include "engine/ReadBack.h"

#include <stop_token>

class CopyTasks;

// The verifier of an offload's pipeline: reads each copy back from the device, range by range as the writer's ranges
// reach it, while the writer is already on the next, and tells whether its digest matches the source's.
class CopyVerifier
{
public:
    explicit CopyVerifier(CopyTasks &tasks);

    // Reads back every copy the writer hands on, until the writer has ended or `stop`.
    void run(std::stop_token stop);

private:
    CopyTasks &m_tasks;
    ReadBack m_readBack;
};
