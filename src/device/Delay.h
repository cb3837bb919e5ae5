#pragma once

#include <QCoroTask>
#include <chrono>

// A pause on the event loop. Tests shrink every pause with SetScale(0), which still waits
// for one turn of the event loop.
class Delay {
public:
    static QCoro::Task<> WaitAsync(std::chrono::milliseconds duration);
    static void SetScale(double scale);
    static double Scale();
};
