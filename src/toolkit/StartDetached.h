#pragma once

#include <QCoroTask>
#include <QString>

// Lets a started task run on with nobody awaiting it. What escapes the task is written to
// standard error as a warning naming it: a detached task never fails unseen. Every
// fire-and-forget start goes through here.
void StartDetached(QCoro::Task<> task, const QString& what);
