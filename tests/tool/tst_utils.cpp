#include <utils.h>

#include <QDir>
#include <QGSettings>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(QByteArray(int(size), 'x')) == size);
}

QStringList treeOf(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(root.size());
    entries.sort();
    return entries;
}

QStringList s_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        s_warnings << message;
}

// A file that not even root can remove: immutable where that can be set,
// otherwise in a directory the user may not write to.
class Unremovable
{
public:
    explicit Unremovable(const QString &path)
        : m_path(path)
    {
        if (geteuid() == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            int flags = 0;
            m_immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                && (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            if (fd >= 0)
                ::close(fd);
            m_ok = m_immutable;
        } else {
            m_ok = ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0555) == 0;
        }
    }
    ~Unremovable()
    {
        if (m_immutable) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        } else {
            ::chmod(QFile::encodeName(QFileInfo(m_path).path()).constData(), 0755);
        }
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

} // namespace

class UtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void formatSize_data();
    void formatSize();
    void recolorPixmap_data();
    void recolorPixmap();
    void recolorNullPixmap();
    void directorySize();
    void removeDirectory();
    void removeMissingDirectory();
    void removeLeavesWhatItCannot();
    void scaledFontPointSize_data();
    void scaledFontPointSize();

private:
    QtMessageHandler m_previous = nullptr;
};

void UtilsTest::init()
{
    s_warnings.clear();
    m_previous = qInstallMessageHandler(recordWarning);
}

void UtilsTest::cleanup()
{
    qInstallMessageHandler(m_previous);
}

void UtilsTest::formatSize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << quint64(0) << QStringLiteral("0 B");
    QTest::newRow("1023") << quint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("1024 stays in bytes") << quint64(1024) << QStringLiteral("1024 B");
    QTest::newRow("1025") << quint64(1025) << QStringLiteral("1 KB");
    QTest::newRow("1127") << quint64(1127) << QStringLiteral("1.1 KB");
    QTest::newRow("1536") << quint64(1536) << QStringLiteral("1.5 KB");
    QTest::newRow("2007 rounds up to 2.0") << quint64(2007) << QStringLiteral("2.0 KB");
    QTest::newRow("2150 drops the decimals") << quint64(2150) << QStringLiteral("2 KB");
    QTest::newRow("1048576") << quint64(1048576) << QStringLiteral("1024 KB");
    QTest::newRow("1048577") << quint64(1048577) << QStringLiteral("1 MB");
    QTest::newRow("1099511627776 stays in GB") << quint64(1099511627776) << QStringLiteral("1024 GB");
    QTest::newRow("largest") << std::numeric_limits<quint64>::max() << QStringLiteral("17179869184 GB");
}

void UtilsTest::formatSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ubex_tool::formatSize(bytes), text);
}

void UtilsTest::recolorPixmap_data()
{
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("half transparent takes the hue") << QColor(10, 20, 30, 128) << QColor(200, 100, 50)
                                                    << QColor(200, 100, 50, 128);
    // An invalid expectation: the pixel as the pixmap holds it, untouched.
    QTest::newRow("fully transparent stays") << QColor(10, 20, 30, 0) << QColor(200, 100, 50) << QColor();
    QTest::newRow("opaque takes the hue") << QColor(10, 20, 30) << QColor(0, 0, 255) << QColor(0, 0, 255);
    QTest::newRow("colour's alpha plays no part") << QColor(10, 20, 30, 200) << QColor(0, 255, 0, 10)
                                                   << QColor(0, 255, 0, 200);
}

void UtilsTest::recolorPixmap()
{
    QFETCH(QColor, pixel);
    QFETCH(QColor, color);
    QFETCH(QColor, expected);

    // Unpremultiplied, so that a half-transparent pixel keeps its channels exactly.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(pixel);
    const QPixmap source = QPixmap::fromImage(image);
    const QImage before = source.toImage();

    const QImage result = ubex_tool::recolorPixmap(source, color).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(result.size(), QSize(3, 2));
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            const QColor got = result.pixelColor(x, y);
            if (!expected.isValid()) {
                QCOMPARE(got, before.convertToFormat(QImage::Format_ARGB32).pixelColor(x, y));
                continue;
            }
            QVERIFY2(qAbs(got.red() - expected.red()) <= 1 && qAbs(got.green() - expected.green()) <= 1
                         && qAbs(got.blue() - expected.blue()) <= 1 && got.alpha() == expected.alpha(),
                     qPrintable(got.name(QColor::HexArgb)));
        }
    }
    // The input is left as it was.
    QCOMPARE(source.toImage(), before);
}

void UtilsTest::recolorNullPixmap()
{
    QVERIFY(ubex_tool::recolorPixmap(QPixmap(), Qt::red).isNull());
}

void UtilsTest::directorySize()
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    writeFile(root.filePath(QStringLiteral("a")), 100);
    writeFile(root.filePath(QStringLiteral("sub/b")), 20);
    writeFile(root.filePath(QStringLiteral("sub/deeper/c")), 3);
    writeFile(root.filePath(QStringLiteral(".hidden")), 1000);
    writeFile(root.filePath(QStringLiteral("sub/.hidden")), 1000);
    writeFile(elsewhere.filePath(QStringLiteral("large")), 100000);
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("large")), root.filePath(QStringLiteral("link-to-file"))));
    QVERIFY(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("link-to-dir"))));
    QVERIFY(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);

    QCOMPARE(ubex_tool::directorySize(QDir(root.path())), qint64(123));
    QCOMPARE(ubex_tool::directorySize(QDir(root.filePath(QStringLiteral("missing")))), qint64(0));
}

void UtilsTest::removeDirectory()
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString tree = root.filePath(QStringLiteral("tree"));
    writeFile(tree + QStringLiteral("/a"), 1);
    writeFile(tree + QStringLiteral("/sub/b"), 1);
    writeFile(tree + QStringLiteral("/sub/deeper/c"), 1);
    writeFile(tree + QStringLiteral("/keeps/.hidden"), 1);
    writeFile(elsewhere.filePath(QStringLiteral("target/kept")), 1);
    writeFile(elsewhere.filePath(QStringLiteral("file")), 1);
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("target")), tree + QStringLiteral("/sub/link-to-dir")));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("file")), tree + QStringLiteral("/link-to-file")));

    ubex_tool::removeDirectory(tree);

    // Everything listed is gone; the directory holding a hidden file stays
    // with it, and so does the tree's root on that file's way.
    QCOMPARE(treeOf(tree), (QStringList{QStringLiteral("/keeps"), QStringLiteral("/keeps/.hidden")}));
    QVERIFY(s_warnings.isEmpty());
    // Links went as links: what they pointed to is untouched.
    QCOMPARE(treeOf(elsewhere.path()),
             (QStringList{QStringLiteral("/file"), QStringLiteral("/target"), QStringLiteral("/target/kept")}));

    // Without the hidden file the whole tree goes.
    QVERIFY(QFile::remove(tree + QStringLiteral("/keeps/.hidden")));
    ubex_tool::removeDirectory(tree);
    QVERIFY(!QFileInfo::exists(tree));
}

void UtilsTest::removeMissingDirectory()
{
    QTemporaryDir root;
    ubex_tool::removeDirectory(root.filePath(QStringLiteral("missing")));
    QCOMPARE(s_warnings, QStringList{QStringLiteral("Dir not exist.")});
    QCOMPARE(treeOf(root.path()), QStringList());
}

void UtilsTest::removeLeavesWhatItCannot()
{
    QTemporaryDir root;
    const QString tree = root.filePath(QStringLiteral("tree"));
    const QString stuck = tree + QStringLiteral("/sub/deeper/stuck");
    writeFile(stuck, 1);
    writeFile(tree + QStringLiteral("/sub/deeper/other"), 1);
    writeFile(tree + QStringLiteral("/sub/sibling/x"), 1);
    writeFile(tree + QStringLiteral("/top"), 1);
    Unremovable guard(stuck);
    QVERIFY(guard.ok());

    ubex_tool::removeDirectory(tree);

    QCOMPARE(s_warnings, QStringList{QStringLiteral("Remove file [ \"%1\" ] fail.").arg(stuck)});
    QStringList expected{QStringLiteral("/sub"), QStringLiteral("/sub/deeper"), QStringLiteral("/sub/deeper/stuck")};
    if (geteuid() != 0) // the unwritable directory keeps its other file too
        expected.insert(2, QStringLiteral("/sub/deeper/other"));
    QCOMPARE(treeOf(tree), expected);
}

void UtilsTest::scaledFontPointSize_data()
{
    QTest::addColumn<double>("systemFontSize");
    QTest::addColumn<double>("designSize");
    QTest::addColumn<double>("points");

    // At 96 dpi a design size of 14 pixels is 10.5 points at system size 10.
    QTest::newRow("14 at 10") << 10.0 << 14.0 << 10.5;
    QTest::newRow("14 at 11") << 11.0 << 14.0 << 11.55;
    QTest::newRow("16 at 12") << 12.0 << 16.0 << 14.4;
    QTest::newRow("14 at 0") << 0.0 << 14.0 << 0.0;
}

void UtilsTest::scaledFontPointSize()
{
    QFETCH(double, systemFontSize);
    QFETCH(double, designSize);
    QFETCH(double, points);

    QCOMPARE(QWidget().logicalDpiX(), 96);
    QGSettings settings(QByteArrayLiteral("org.dreva.style"));
    settings.set(QStringLiteral("systemFontSize"), systemFontSize);
    QCOMPARE(settings.get(QStringLiteral("systemFontSize")).toDouble(), systemFontSize);

    QVERIFY(qFuzzyCompare(1.0 + ubex_tool::scaledFontPointSize(designSize), 1.0 + points));
}

QTEST_MAIN(UtilsTest)
#include "tst_utils.moc"
