#pragma once

#include "settings/desktop.h"

/** Opens files and addresses through the desktop (QDesktopServices). */
class DesktopShellServices : public ShellServices
{
public:
    void open(const QString &fileOrUrl) override;
};
