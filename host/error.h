#pragma once

#include <QString>
#include <stdexcept>

namespace host {

// What every host operation raises when it cannot do what it was asked. Handlers that set an
// error trap catch it; everything else reaches the runtime's default error handling.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    { }

    QString description() const { return m_description; }

private:
    QString m_description;
};

} // namespace host
