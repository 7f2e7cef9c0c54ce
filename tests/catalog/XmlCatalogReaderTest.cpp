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

// What one read left behind: the records the consumer accepted, and whether parse() reported the
// whole catalog as read.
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
    // The consumer copies each record and refuses once `accept` records have been kept. That
    // refusal is what the refusal test expects to turn into an incomplete parse.
    auto builder = std::make_shared<RecordingInfoBuilder>([&](RecordingInfoPtr record) {
        if (result.records.size() >= accept)
            return false;
        result.records.push_back(*record);
        return true;
    });
    // The catalog's path sets the folder that each file_name is resolved against, as the expected
    // record paths show.
    builder->setCatalogFile(catalogPath);
    auto file = std::make_shared<TagHandler_FILE>(
        std::vector<TagHandler::Ptr>{std::make_shared<TagHandler_XAVHDR>(), std::make_shared<TagHandler_EXHDR>()});
    CustomizableXMLHandler handler(builder, file);
    // QBuffer needs a non-const array, so the input is copied first.
    QByteArray data = xml;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    result.complete = handler.parse(device);
    return result;
}

QByteArray catalog(const QByteArray &entries)
{
    // Wraps the entries in the XML declaration and the <xav_catalog> root, with a line break after
    // the closing tag.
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

// Besides mapping each known element, the expectations show several rules. Length is data_size
// over sample_rate: 80000 / 8000 = 10 seconds. A backslash path in file_name ends up as the
// catalog's folder plus the final name. Entry types match despite padding and a trailing colon. An
// empty CID_NAME does not clear the earlier one. Entries with an unknown or empty type, and
// unknown header elements, are skipped.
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
    // Each case is read as the only entry of its own catalog. Length -1 with inProgress set is
    // expected whenever no usable sample rate is given, and a start time needs both a valid date
    // and a time.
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
    // Two whole entries, then a third cut off inside its header's end tag. The root's closing tag
    // is removed, so the input ends mid-document.
    const QByteArray xml = catalog(entry("<file_name>a.au</file_name>") + entry("<file_name>b.au</file_name>") +
                                   "<file><hdr><xav_hdr><file_name>c.au</file_name></xav_h")
                               .replace("</xav_catalog>\n", "");
    const auto result = readCatalog(xml);
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].path, "/rec/Line 1/20240110/b.au");
}

// With only one record accepted, the second is refused and parse() reports the catalog unfinished.
// The catalog sits directly in the root folder, so the path is the root plus the name.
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
    // The DOCTYPE declares an external entity naming a temporary file, plus an internal one. The
    // internal text must appear in the notes, while the file's contents must reach neither the
    // number nor the notes.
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
    // Ten levels of entities, each made of ten references to the level below, so e9 would expand
    // to 10 characters times 10^9, which is 10^10 characters. The parse must fail on the second
    // entry, keeping the first record, rather than try to build that text.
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

TEST(XmlCatalogReader, ExternalDtdsAndParameterEntitiesAreNeverLoaded)
{
    // Each way a document could pull in a file that declares an entity; a
    // loaded file would put its text into the record.
    testsupport::TempDir dir;
    const auto dtd = dir / "leak.dtd";
    std::ofstream(dtd) << "<!ENTITY leak \"TOP-SECRET\">\n";
    const QByteArray url = "file://" + QByteArray::fromStdString(dtd.string());
    const QByteArray doctypes[] = {
        "<!DOCTYPE xav_catalog SYSTEM \"" + url + "\">",
        "<!DOCTYPE xav_catalog PUBLIC \"-//Tessmar//Leak//EN\" \"" + url + "\">",
        "<!DOCTYPE xav_catalog [\n<!ENTITY % inner SYSTEM \"" + url + "\">\n%inner;\n]>",
    };
    for (const auto &doctype : doctypes) {
        // The entity is undeclared unless the file was loaded; the library
        // may take that for an error, so the reference comes second.
        const auto result = readCatalog("<?xml version=\"1.0\"?>\n" + doctype + "\n<xav_catalog>" +
                                        entry("<file_name>a.au</file_name>") +
                                        entry("<file_name>b.au</file_name><number>1&leak;2</number>",
                                              exEntry("NOTES", "[&leak;]")) +
                                        "</xav_catalog>");
        // The first entry carries no reference, so at least that record must come through for
        // every doctype.
        ASSERT_FALSE(result.records.empty()) << doctype.constData();
        for (const auto &r : result.records) {
            EXPECT_FALSE(r.number.contains("SECRET")) << doctype.constData();
            EXPECT_FALSE(r.notes.contains("SECRET")) << doctype.constData();
        }
    }
}

TEST(XmlCatalogReader, OversizedTextEndsTheCatalogWithTheRecordsBeforeIt)
{
    // Wide expansion (one large entity referenced many times, no nesting for
    // the library's own limits to catch) and one element's plain text beyond
    // any field's size.
    const QByteArray large(50000, 'x');
    QByteArray references;
    for (int i = 0; i < 400; ++i)
        references += "<ex_entry><type>NOTES</type><data>&big;</data></ex_entry>";
    // Each case puts its oversized text in the second of three entries, so exactly the first
    // record is expected and the third is never reached.
    const struct {
        const char *name;
        QByteArray doctype;
        QByteArray secondEntry;
    } cases[] = {
        {"wide entity expansion",
         "<!DOCTYPE xav_catalog [\n<!ENTITY big \"" + large + "\">\n]>\n",
         entry("<file_name>b.au</file_name>", references)},
        {"one text beyond the limit", {},
         entry("<file_name>b.au</file_name>",
               exEntry("NOTES", QByteArray(qsizetype(PathXMLHandler::kMaxTextLength) + 1, 'y')))},
    };
    for (const auto &c : cases) {
        const auto result = readCatalog("<?xml version=\"1.0\"?>\n" + c.doctype + "<xav_catalog>" +
                                        entry("<file_name>a.au</file_name>") + c.secondEntry +
                                        entry("<file_name>c.au</file_name>") + "</xav_catalog>");
        EXPECT_FALSE(result.complete) << c.name;
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        EXPECT_EQ(result.records[0].path, "/rec/Line 1/20240110/a.au") << c.name;
    }
}

namespace {

/// A catalog of `count` records made up while it is read, never held whole.
class GeneratedCatalog : public QIODevice {
public:
    // Opens itself read-only at construction, so the handler can read from it at once without a
    // separate open call.
    explicit GeneratedCatalog(std::size_t count) : m_count(count) { open(QIODevice::ReadOnly); }

    static constexpr const char *kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xav_catalog>\n";
    static constexpr const char *kTail = "</xav_catalog>\n";

    /// The record's text; every record is as long as the first.
    static std::string record(std::size_t i)
    {
        // Every record has the same length because the ten-digit placeholder is replaced by
        // 1000000000 + i, which has ten digits for any i below 9000000000. endOf() and length()
        // depend on that.
        static const std::string pattern =
            "<file><hdr><xav_hdr><file_name>0000000000.au</file_name>"
            "<channel_name>Line 1</channel_name><date>20240110</date><time>081500</time>"
            "<dir>IN</dir><number>2125550000</number><data_size>8000</data_size><sample_rate>8000</sample_rate>"
            "</xav_hdr><xav_ex_hdr>"
            "<ex_entry><type>NOTES          :</type><data>Called about the order, asked for a call back"
            "</data></ex_entry></xav_ex_hdr></hdr></file>\n";
        std::string text = pattern;
        const std::string name = std::to_string(1000000000 + i);
        text.replace(text.find("0000000000"), name.size(), name);
        return text;
    }

    /// Where the end tag of record `i` ends in the stream (before its line break).
    std::size_t endOf(std::size_t i) const { return std::strlen(kHead) + (i + 1) * m_recordSize - 1; }
    std::size_t handedOut() const { return m_handedOut; }
    // Head, plus count equal-length records, plus tail: the exact number of bytes readData() hands
    // out over the whole stream.
    std::size_t length() const { return std::strlen(kHead) + m_count * m_recordSize + std::strlen(kTail); }

protected:
    // Fills the caller's buffer from m_pending and refills it one step at a time. Step 0 carries
    // the head plus the first record, each following step up to m_count - 1 carries one record,
    // and step m_count carries the tail. Past that the loop stops, so a short or zero return marks
    // the end, and at most one record's text is held at once.
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize) {
            if (m_pending.empty()) {
                if (m_next > m_count)
                    break;
                // The head comes with the first record, the tail after the last.
                m_pending = m_next == 0 ? kHead : "";
                m_pending += m_next < m_count ? record(m_next) : kTail;
                ++m_next;
                m_offset = 0;
            }
            const auto n = std::min<qint64>(maxSize - done, qint64(m_pending.size() - m_offset));
            std::memcpy(data + done, m_pending.data() + m_offset, std::size_t(n));
            done += n;
            m_offset += std::size_t(n);
            if (m_offset == m_pending.size())
                m_pending.clear();
        }
        // Counted across calls, so the test can tell how far the stream has run ahead of the
        // record being reported.
        m_handedOut += std::size_t(done);
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // Sequential, so the parser has to read the stream in order and cannot seek back into it.
    bool isSequential() const override { return true; }

private:
    std::size_t m_count;
    // Initialised from record 0, which is valid only because every record has the same length.
    std::size_t m_recordSize = record(0).size();
    std::size_t m_next = 0;
    std::string m_pending;
    std::size_t m_offset = 0;
    std::size_t m_handedOut = 0;
};

/// The process's resident memory in KiB.
long residentKiB()
{
    // Reads the VmRSS line of the Linux proc status file. stol skips the spaces after the label
    // and stops at the unit; the result is 0 if the line is never found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsMeasurable = false; // the sanitizers keep freed memory for a while
#else
constexpr bool kMemoryIsMeasurable = true;
#endif

} // namespace

// The callback measures how far the device has read past the end tag of the record being reported.
// Bounding that lead by kChunkSize, and the growth in resident memory by 16 MiB, shows that
// records are handed on while the stream is read in chunks.
TEST(XmlCatalogReader, LargeCatalogIsReadAsAStreamInFlatMemory)
{
    // About 96 MiB of catalog: read whole, it would take that much memory and more.
    constexpr std::size_t kRecords = 250000;
    GeneratedCatalog device(kRecords);
    ASSERT_GT(device.length(), std::size_t(90) << 20);
    const long before = residentKiB();
    long peak = before;
    std::size_t count = 0;
    std::size_t worstLead = 0;
    QString lastPath;
    auto builder = std::make_shared<RecordingInfoBuilder>([&](RecordingInfoPtr record) {
        // A record is reported once its end has been read, before much more is.
        worstLead = std::max(worstLead, device.handedOut() - device.endOf(count));
        // Resident memory is sampled every 10000 records rather than on each one, since every
        // sample opens and scans the proc file.
        if (count % 10000 == 0)
            peak = std::max(peak, residentKiB());
        lastPath = record->path;
        ++count;
        return true;
    });
    builder->setCatalogFile("/rec/catalog.xml");
    auto file = std::make_shared<TagHandler_FILE>(
        std::vector<TagHandler::Ptr>{std::make_shared<TagHandler_XAVHDR>(), std::make_shared<TagHandler_EXHDR>()});
    CustomizableXMLHandler handler(builder, file);
    // errorString() is printed so that a failed parse shows the parser's own reason.
    EXPECT_TRUE(handler.parse(device)) << handler.errorString().toStdString();
    EXPECT_EQ(count, kRecords);
    // The last record's name is 1000000000 + 250000 - 1 = 1000249999.
    EXPECT_EQ(lastPath, QString("/rec/%1.au").arg(1000000000 + kRecords - 1));
    EXPECT_LE(worstLead, PathXMLHandler::kChunkSize);
    if (kMemoryIsMeasurable) {
        EXPECT_LT(peak - before, 16 * 1024) << "resident memory grew by " << peak - before << " KiB";
    }
}

TEST(XmlCatalogReader, TextIsReadWhateverItsForm)
{
    // Prefixed names count by their local name; text split by CDATA, character
    // references and line breaks reaches its field in one piece; UTF-8 stays
    // intact; a field of white space alone keeps it.
    const auto result = readCatalog(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:xav_catalog xmlns:x=\"urn:catalog\">" +
        entry("<x:file_name>a.au</x:file_name><channel_name>Caf\xC3\xA9 \xE2\x82\xAC</channel_name>"
              "<number>21<![CDATA[25<>]]>&#x35;5</number><tz> \t </tz>",
              exEntry("NOTES", "one\r\ntwo\n  three")) +
        "</x:xav_catalog>");
    ASSERT_TRUE(result.complete);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].path, "/rec/Line 1/20240110/a.au");
    EXPECT_EQ(result.records[0].lineName, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"));
    // The CDATA section, the hexadecimal character reference and the plain text join into one
    // value, and the markup characters inside CDATA are kept as written.
    EXPECT_EQ(result.records[0].number, "2125<>55");
    // The CRLF pair arrives as a single line feed, following XML line-end handling, while the
    // leading spaces on a later line stay.
    EXPECT_EQ(result.records[0].notes, "one\ntwo\n  three");
    EXPECT_EQ(result.records[0].timeZone, " \t ");
}

TEST(XmlCatalogReader, CatalogsInOtherEncodingsAreRead)
{
    // The declared encoding decides how bytes become text. The single non-ASCII byte in each
    // catalog is expected to come out as the matching UTF-8 text.
    const auto latin1 = readCatalog("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xav_catalog>" +
                                    entry("<file_name>a.au</file_name><channel_name>Caf\xE9</channel_name>") +
                                    "</xav_catalog>");
    ASSERT_EQ(latin1.records.size(), 1u);
    EXPECT_EQ(latin1.records[0].lineName, QString::fromUtf8("Caf\xC3\xA9"));

    // The windows-1252 half is skipped when the Qt build has no decoder for it, which
    // QStringDecoder signals by reporting itself invalid.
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

TEST(XmlCatalogReader, ErrorInTheFirstBytesFailsTheCatalog)
{
    // The parser reports the bad encoding while it is being created, before
    // the reader has attached itself to it.
    const auto result = readCatalog(QByteArray("\0\0<\0\xff", 5));
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.records.empty());
}
