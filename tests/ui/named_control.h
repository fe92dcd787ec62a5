#pragma once
// Controls found the way the users' documentation names them: by objectName.
#include <stdexcept>
#include <string>
#include <QObject>
#include <QString>

namespace drellow::ui::test {

// A control found by its objectName under root, as the users' documentation names it. A missing
// control fails the test with its name instead of crashing it.
template <class T>
T *named(const QObject *root, const char *objectName)
{
    T *found = root ? root->findChild<T *>(QString::fromUtf8(objectName)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no control named ") + objectName);
    return found;
}

} // namespace drellow::ui::test
