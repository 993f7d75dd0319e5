#pragma once

#include "core/settings/desktop.h"

/** Opens files and addresses through the desktop (QDesktopServices). */
class DesktopShellServices : public ShellServices
{
public:
    void open(const QString &fileOrUrl) override;
};
