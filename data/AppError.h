// An unexpected error with the number and description ShowError reports.
#pragma once

#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error
{
public:
    AppError(long number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    long number() const { return m_number; }
    QString description() const { return m_description; }

private:
    long m_number;
    QString m_description;
};

// Run-time error numbers the program raises itself.
namespace AppErrorNumber {
constexpr long kInvalidArgument = 5;
constexpr long kTypeMismatch = 13;
constexpr long kDatabase = 3146;
}
