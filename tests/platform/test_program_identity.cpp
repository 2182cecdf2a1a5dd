#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QXmlStreamReader>

#include <map>
#include <string>

#include "platform/application.h"
#include "qt_test_app.h"
#include "resources/strings.h"

using namespace glomeran;

// The program as desktops see it: its version, the desktop entry and the
// AppStream metainfo that are installed with it, and the window class.

namespace {

std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const std::string& text)
{
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

// The metainfo's component type, and the text of its one-line elements,
// each under "name" or "name[attribute=value]" for its first attribute; the
// release's version under "release".
std::map<std::string, std::string> metainfo(const std::string& text)
{
    std::map<std::string, std::string> found;
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const std::string name = xml.name().toString().toStdString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == "component") {
            found["component"] = attributes.value("type").toString().toStdString();
        } else if (name == "release") {
            found["release"] = attributes.value("version").toString().toStdString();
        } else if (name == "id" || name == "launchable" || name == "url" || name == "update_contact") {
            std::string key = name;
            if (!attributes.isEmpty())
                key += "[" + attributes.front().name().toString().toStdString() + "=" +
                       attributes.front().value().toString().toStdString() + "]";
            found.emplace(key, xml.readElementText().toStdString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return found;
}

class ProgramIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        setProgramIdentity();
        id = QGuiApplication::desktopFileName().toStdString();
    }

    std::string id;
};

TEST_F(ProgramIdentity, VersionIsTheProductVersionOfTheVersionResourceAndTheProjects)
{
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), "2.4.0.0");
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), GLOMERAN_PROJECT_VERSION);
}

TEST_F(ProgramIdentity, DesktopEntryIsNamedByTheReverseDomainIdAndMatchesTheWindowClass)
{
    EXPECT_EQ(id, "org.example.glomeran");
    const std::string text = readFile(std::string(GLOMERAN_RESOURCES_DIR) + "/" + id + ".desktop");
    ASSERT_FALSE(text.empty()) << id << ".desktop";
    const std::map<std::string, std::string> entry = desktopEntry(text);
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(entry.at("Exec"), "glomeran");
    // Qt's xcb platform gives every window the application name as its class.
    EXPECT_EQ(entry.at("StartupWMClass"), QCoreApplication::applicationName().toStdString());
    ASSERT_FALSE(readFile(std::string(GLOMERAN_RESOURCES_DIR) + "/" + entry.at("Icon") + ".svg").empty());
    // Version, if there, is the version of the entry format, never the program's.
    if (entry.count("Version")) {
        EXPECT_NE(entry.at("Version"), QCoreApplication::applicationVersion().toStdString());
    }
}

TEST_F(ProgramIdentity, MetainfoCarriesTheIdTheDesktopEntryTheVersionAndTheAddresses)
{
    const std::string text = readFile(std::string(GLOMERAN_RESOURCES_DIR) + "/" + id + ".metainfo.xml");
    ASSERT_FALSE(text.empty()) << id << ".metainfo.xml";
    const std::map<std::string, std::string> m = metainfo(text);
    EXPECT_EQ(m.at("component"), "desktop-application");
    EXPECT_EQ(m.at("id"), id);
    EXPECT_EQ(m.at("launchable[type=desktop-id]"), id + ".desktop");
    EXPECT_EQ(m.at("release"), QCoreApplication::applicationVersion().toStdString());
    EXPECT_EQ(m.at("url[type=homepage]"), WEB_PAGE);
    EXPECT_EQ(m.at("url[type=help]"), MANUAL_URL);
    EXPECT_EQ(m.at("update_contact"), CONTACT_EMAIL);
}

} // namespace
