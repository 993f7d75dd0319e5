/*
 * Writes a generated book of argv[1] paragraphs to the file argv[2].
 */
#include "bookgenerator.h"
#include <QFile>
#include <cstdio>
int main(int argc, char **argv)
{
    if (argc < 3) return 2;
    QFile f(QString::fromLocal8Bit(argv[2]));
    f.open(QIODevice::WriteOnly);
    f.write(BookGenerator::generateFile(atoi(argv[1])));
    return 0;
}
