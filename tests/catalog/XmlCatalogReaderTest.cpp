#include "CustomizableXMLHandler.h"
#include "RecordingInfoBuilder.h"
#include "TagHandler_EXHDR.h"
#include "TagHandler_FILE.h"
#include "TagHandler_XAVHDR.h"
#include "TempDir.h"

#include <QBuffer>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct ReadResult {
    std::vector<RecordingInfo> records;
    bool complete = false;
};

/// Reads a catalog held in memory as if it were the file `catalogPath`; the
/// consumer accepts `accept` records and refuses the next.
ReadResult readCatalog(const QByteArray &xml, const QString &catalogPath = "/rec/Line 1/20240110/catalog.xml",
                       std::size_t accept = 1000)
{
    ReadResult result;
    auto builder = std::make_shared<RecordingInfoBuilder>([&](RecordingInfoPtr record) {
        if (result.records.size() >= accept)
            return false;
        result.records.push_back(*record);
        return true;
    });
    builder->setCatalogFile(catalogPath);
    auto file = std::make_shared<TagHandler_FILE>(
        std::vector<TagHandler::Ptr>{std::make_shared<TagHandler_XAVHDR>(), std::make_shared<TagHandler_EXHDR>()});
    CustomizableXMLHandler handler(builder, file);
    QByteArray data = xml;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    result.complete = handler.parse(device);
    return result;
}

QByteArray catalog(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xav_catalog>\n" + entries + "</xav_catalog>\n";
}

QByteArray entry(const QByteArray &header, const QByteArray &extended = {}, const QByteArray &headerTag = "xav_hdr")
{
    return "<file><hdr><" + headerTag + ">" + header + "</" + headerTag + "><xav_ex_hdr>" + extended +
           "</xav_ex_hdr></hdr></file>\n";
}

QByteArray exEntry(const QByteArray &type, const QByteArray &data)
{
    return "<ex_entry><type>" + type + "</type><data>" + data + "</data></ex_entry>";
}

} // namespace

TEST(XmlCatalogReader, EveryElementOfAnEntryReachesItsField)
{
    const auto result = readCatalog(catalog(entry(
        "<file_name>C:\\LOGGER AUDIO\\Line 1\\20240110/081500ua.au</file_name>"
        "<channel_name>Front desk</channel_name><date>20240110</date><time>081500</time><tz>EST</tz>"
        "<dir>in</dir><number>2125551234</number><phys_channel>7</phys_channel><data_offset>16384</data_offset>"
        "<data_size>80000</data_size><sample_rate>8000</sample_rate><unknown_field>x</unknown_field>",
        exEntry("INCOMING_CID: ", "2125551234") + exEntry("CID_NAME       :", "SMITH JOHN") +
            exEntry("OUTGOING_DTMF", "1234#") + exEntry("NOTES", "first &amp; old") +
            exEntry("NOTES          :", "line one\nline &lt;two&gt;") + exEntry("DWS_LOOKUP", "ignored") +
            exEntry("CID_NAME", "") + exEntry("", "no type"))));
    ASSERT_TRUE(result.complete);
    ASSERT_EQ(result.records.size(), 1u);
    const RecordingInfo &r = result.records[0];
    EXPECT_EQ(r.path, "/rec/Line 1/20240110/081500ua.au");
    EXPECT_EQ(r.catalogPath, "/rec/Line 1/20240110/catalog.xml");
    EXPECT_EQ(r.lineName, "Front desk");
    EXPECT_EQ(r.lineNumber, 7);
    EXPECT_EQ(r.start, QDateTime(QDate(2024, 1, 10), QTime(8, 15, 0)));
    EXPECT_EQ(r.length, 10);
    EXPECT_FALSE(r.inProgress);
    EXPECT_EQ(r.direction, incoming);
    EXPECT_EQ(r.number, "2125551234");
    EXPECT_EQ(r.timeZone, "EST");
    EXPECT_EQ(r.cid, "2125551234");
    EXPECT_EQ(r.cidName, "SMITH JOHN");
    EXPECT_EQ(r.dtmf, "1234#");
    EXPECT_EQ(r.notes, "line one\nline <two>") << "the later NOTES entry wins";
}

TEST(XmlCatalogReader, HeaderVariants)
{
    struct Case {
        const char *name;
        QByteArray header;
        QByteArray headerTag;
        qint64 length;
        bool inProgress;
        std::optional<direction_t> direction;
        qint32 lineNumber;
        QDateTime start;
    };
    const QDateTime noon(QDate(2024, 1, 10), QTime(12, 0, 0));
    const Case cases[] = {
        {"negative data size", "<data_size>-400</data_size><sample_rate>8000</sample_rate>", "xav_hdr", 0, false,
         {}, -1, {}},
        {"no sample rate", "<data_size>80000</data_size>", "xav_hdr", -1, true, {}, -1, {}},
        {"sample rate 0", "<data_size>80000</data_size><sample_rate>0</sample_rate>", "xav_hdr", -1, true, {}, -1, {}},
        {"unreadable numbers", "<data_size>lots</data_size><sample_rate>8000</sample_rate><phys_channel>x</phys_channel>",
         "xav_hdr", 0, false, {}, 0, {}},
        {"au_hdr counts like xav_hdr", "<dir>OUT</dir><data_size>16000</data_size><sample_rate>8000</sample_rate>",
         "au_hdr", 2, false, outgoing, -1, {}},
        {"direction in mixed case", "<dir>oUt</dir>", "xav_hdr", -1, true, outgoing, -1, {}},
        {"other direction text", "<dir>inbound</dir>", "xav_hdr", -1, true, {}, -1, {}},
        {"date without time", "<date>20240110</date>", "xav_hdr", -1, true, {}, -1, {}},
        {"date and time", "<date>20240110</date><time>120000</time>", "xav_hdr", -1, true, {}, -1, noon},
        {"impossible date", "<date>20241310</date><time>120000</time>", "xav_hdr", -1, true, {}, -1, {}},
    };
    for (const auto &c : cases) {
        const auto result = readCatalog(catalog(entry("<file_name>a.au</file_name>" + c.header, {}, c.headerTag)));
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        const RecordingInfo &r = result.records[0];
        EXPECT_EQ(r.length, c.length) << c.name;
        EXPECT_EQ(r.inProgress, c.inProgress) << c.name;
        EXPECT_EQ(r.direction, c.direction) << c.name;
        EXPECT_EQ(r.lineNumber, c.lineNumber) << c.name;
        EXPECT_EQ(r.start, c.start) << c.name;
        EXPECT_EQ(r.start.isValid(), c.start.isValid()) << c.name;
    }
}

TEST(XmlCatalogReader, EntriesOutsideTheCatalogRootAreIgnored)
{
    const QByteArray xml = "<other><file><hdr><xav_hdr><file_name>x.au</file_name></xav_hdr></hdr></file></other>";
    EXPECT_TRUE(readCatalog(xml).records.empty());
    const auto nested = readCatalog(catalog("<group>" + entry("<file_name>x.au</file_name>") + "</group>" +
                                            entry("<file_name>y.au</file_name>")));
    ASSERT_EQ(nested.records.size(), 1u);
    EXPECT_EQ(nested.records[0].path, "/rec/Line 1/20240110/y.au");
}

TEST(XmlCatalogReader, BrokenCatalogYieldsTheRecordsCompletedBeforeTheFault)
{
    const QByteArray xml = catalog(entry("<file_name>a.au</file_name>") + entry("<file_name>b.au</file_name>") +
                                   "<file><hdr><xav_hdr><file_name>c.au</file_name></xav_h")
                               .replace("</xav_catalog>\n", "");
    const auto result = readCatalog(xml);
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].path, "/rec/Line 1/20240110/b.au");
}

TEST(XmlCatalogReader, RefusingARecordEndsTheCatalog)
{
    const auto result = readCatalog(catalog(entry("<file_name>a.au</file_name>") + entry("<file_name>b.au</file_name>") +
                                            entry("<file_name>c.au</file_name>")),
                                    "/rec/catalog.xml", 1);
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].path, "/rec/a.au");
}

TEST(XmlCatalogReader, ExternalEntitiesAreNeverExpanded)
{
    testsupport::TempDir dir;
    const auto secret = dir / "secret.txt";
    std::ofstream(secret) << "TOP-SECRET";
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE xav_catalog [\n<!ENTITY leak SYSTEM \"file://" +
                           QByteArray::fromStdString(secret.string()) +
                           "\">\n<!ENTITY company \"Acme\">\n]>\n<xav_catalog>" +
                           entry("<file_name>a.au</file_name><number>&leak;</number>",
                                 exEntry("NOTES", "from &company; &leak;")) +
                           "</xav_catalog>";
    const auto result = readCatalog(xml);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_FALSE(result.records[0].notes.contains("SECRET"));
    EXPECT_FALSE(result.records[0].number.contains("SECRET"));
    EXPECT_TRUE(result.records[0].notes.startsWith("from Acme"));
}

TEST(XmlCatalogReader, EntityExpansionBombEndsTheCatalogInsteadOfTheProgram)
{
    QByteArray doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE xav_catalog [\n<!ENTITY e0 \"0123456789\">\n";
    for (int i = 1; i <= 9; ++i) {
        QByteArray level = "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            level += "&e" + QByteArray::number(i - 1) + ";";
        doctype += level + "\">\n";
    }
    doctype += "]>\n";
    const auto result = readCatalog(doctype + "<xav_catalog>" + entry("<file_name>a.au</file_name>") +
                                    entry("<file_name>b.au</file_name>", exEntry("NOTES", "&e9;")) +
                                    "</xav_catalog>");
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].path, "/rec/Line 1/20240110/a.au");
}

TEST(XmlCatalogReader, TextIsReadWhateverItsForm)
{
    // Prefixed names count by their local name; text split by CDATA, character
    // references and line breaks reaches its field in one piece; UTF-8 stays intact.
    const auto result = readCatalog(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:xav_catalog xmlns:x=\"urn:catalog\">" +
        entry("<x:file_name>a.au</x:file_name><channel_name>Caf\xC3\xA9 \xE2\x82\xAC</channel_name>"
              "<number>21<![CDATA[25<>]]>&#x35;5</number>",
              exEntry("NOTES", "one\r\ntwo\n  three")) +
        "</x:xav_catalog>");
    ASSERT_TRUE(result.complete);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].path, "/rec/Line 1/20240110/a.au");
    EXPECT_EQ(result.records[0].lineName, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_EQ(result.records[0].number, "2125<>55");
    EXPECT_EQ(result.records[0].notes, "one\ntwo\n  three");
}

TEST(XmlCatalogReader, CatalogsInOtherEncodingsAreRead)
{
    const auto latin1 = readCatalog("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xav_catalog>" +
                                    entry("<file_name>a.au</file_name><channel_name>Caf\xE9</channel_name>") +
                                    "</xav_catalog>");
    ASSERT_EQ(latin1.records.size(), 1u);
    EXPECT_EQ(latin1.records[0].lineName, QString::fromUtf8("Caf\xC3\xA9"));

    if (!QStringDecoder("windows-1252").isValid())
        GTEST_SKIP() << "the toolkit is built without windows-1252";
    const auto windows = readCatalog("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<xav_catalog>" +
                                     entry("<file_name>a.au</file_name><channel_name>\x80 1</channel_name>") +
                                     entry("<file_name>b.au</file_name>") + "</xav_catalog>");
    EXPECT_TRUE(windows.complete);
    ASSERT_EQ(windows.records.size(), 2u);
    EXPECT_EQ(windows.records[0].lineName, QString::fromUtf8("\xE2\x82\xAC 1"));
    EXPECT_EQ(windows.records[1].path, "/rec/Line 1/20240110/b.au");
}
