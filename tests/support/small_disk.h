#pragma once
// A small file system that fills up, mounted for as long as the object lives: the real "disk
// full" of the system, for the tests of failed writes. Mounting needs root; mounted() tells.
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace drellow::testing {

class SmallDisk {
public:
    explicit SmallDisk(const char *size)
    {
        if (::geteuid() == 0 && dir_.isValid())
            mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                               (QByteArray("size=") + size).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount(QFile::encodeName(dir_.path()).constData());
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace drellow::testing
