#pragma once

#include <QLineEdit>

// A class of its own, so that class selectors and class palette rules do not reach it.
class DerivedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};
