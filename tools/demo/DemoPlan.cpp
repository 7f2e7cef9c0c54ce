/*
 * Plans a reproducible set of demo calls and synthesises each call's audio. Planner draws every
 * random choice from one mt19937 seeded by the options, so the same options and last day give the
 * same plan. Because each choice consumes numbers from that stream, adding, removing or reordering
 * a pick changes every later call. demoAudio uses only the recording's own audioSeed, so one
 * recording's audio does not depend on the rest of the plan.
 */
#include "DemoPlan.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string_view>
#include <tuple>

namespace demo {

namespace {

constexpr std::array<std::string_view, 16> kFirstNames{"JOHN", "MARY", "DAVID", "LINDA", "JAMES", "SUSAN", "ROBERT",
                                                        "KAREN", "MICHAEL", "NANCY", "PAUL", "LISA", "MARK", "ANNA",
                                                        "PETER", "JULIA"};
constexpr std::array<std::string_view, 16> kLastNames{"SMITH", "JOHNSON", "BROWN", "GARCIA", "MILLER", "DAVIS",
                                                       "WILSON", "MOORE", "TAYLOR", "CLARK", "LEWIS", "WALKER",
                                                       "YOUNG", "KING", "WRIGHT", "HILL"};
constexpr std::array<std::string_view, 6> kBusinesses{"ACME SUPPLY", "CITY HOSPITAL", "NORTH BANK", "BLUE TAXI",
                                                       "PARK HOTEL", "WIRELESS CALLER"};
constexpr std::array<std::string_view, 7> kNotes{
    "Customer asked for a call back.",
    "Order 4471 confirmed.\nDelivery on Friday, before noon.",
    "Complaint about the last invoice; forwarded to accounts.",
    "Said \"urgent\" twice. Escalated to the supervisor.",
    "Wrong number.",
    "Voicemail left.\nNo answer on the second try.",
    "Quote requested: 12 units, express shipping.",
};

class Planner {
public:
    // Keeps a reference to the options, so a Planner must not outlive them; planDemo uses it only
    // as a temporary.
    explicit Planner(const DemoOptions &options) : m_options(options), m_rng(options.seed) {}

    std::vector<DemoRecording> run()
    {
        // Lines and days are clamped to at least 1, so the pick ranges below never have hi below
        // lo. A negative call count plans nothing.
        const int lines = std::max(1, m_options.lines);
        const int days = std::max(1, m_options.days);
        // An invalid last day falls back to today, which makes the plan depend on the date of the
        // run.
        const QDate lastDay = m_options.lastDay.isValid() ? m_options.lastDay : QDate::currentDate();

        std::vector<DemoRecording> out;
        std::set<std::string> taken;
        for (int i = 0; i < std::max(0, m_options.calls); ++i) {
            DemoRecording r;
            r.physicalChannel = pick(1, lines);
            r.lineName = "Line " + std::to_string(r.physicalChannel);
            const QDate date = lastDay.addDays(-pick(0, days - 1));
            // Starts fall between 08:00:00 and 17:59:59.
            const QTime time = QTime(8, 0).addSecs(pick(0, 10 * 3600 - 1));
            r.start = QDateTime(date, time);
            r.dateFolder = date.toString("yyyyMMdd").toStdString();
            // Serials follow the planning index, so they stay unique after the sort.
            r.serial = std::to_string(100000 + i);
            r.audioSeed = static_cast<unsigned>(m_rng());
            // Without a fixed length, speech lasts 2.0 to 9.0 seconds in steps of 0.1.
            r.speechSeconds = m_options.speechSeconds > 0.0 ? m_options.speechSeconds : pick(20, 90) / 10.0;
            fillCall(r);
            nameFile(r, taken);
            out.push_back(std::move(r));
        }
        // In-progress marking runs before the sort because it goes by start times, not by order.
        markInProgress(out);
        std::sort(out.begin(), out.end(), [](const DemoRecording &a, const DemoRecording &b) {
            // Files sort by channel, date folder and name. Names start with HHmmss, so within a
            // folder they run in time order.
            return std::tie(a.physicalChannel, a.dateFolder, a.fileName) <
                   std::tie(b.physicalChannel, b.dateFolder, b.fileName);
        });
        return out;
    }

private:
    // Both bounds are inclusive, so chance(15) is true for 15 of the 100 values.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::string digits(int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += static_cast<char>('0' + pick(0, 9));
        return s;
    }

    // Ten digits: an area code of 201..989, then 555 and four digits, for example 2015550123.
    std::string phoneNumber() { return std::to_string(pick(201, 989)) + "555" + digits(4); }

    std::string callerName()
    {
        if (chance(15))
            return std::string(kBusinesses[pick(0, kBusinesses.size() - 1)]);
        std::string name = std::string(kLastNames[pick(0, kLastNames.size() - 1)]) + ' ' +
                           std::string(kFirstNames[pick(0, kFirstNames.size() - 1)]);
        // With these tables the longest name, JOHNSON MICHAEL, is exactly 15 characters.
        return name.substr(0, 15);
    }

    void fillCall(DemoRecording &r)
    {
        // 1..55 gives an incoming call, 56..95 an outgoing one, and 96..100 no direction, which
        // nameFile marks with 's'.
        const int kind = pick(1, 100);
        if (kind <= 55) {
            r.direction = incoming;
            CallerIdMessage cid;
            cid.month = r.start.date().month();
            cid.day = r.start.date().day();
            cid.hour = r.start.time().hour();
            cid.minute = r.start.time().minute();
            const int privacy = pick(1, 100);
            // 8% are private and 4% out of area; the rest send a number, and only those set
            // r.number.
            if (privacy <= 8) {
                cid.numberAbsence = 'P';
                cid.nameAbsence = 'P';
            } else if (privacy <= 12) {
                cid.numberAbsence = 'O';
                cid.nameAbsence = 'O';
            } else {
                cid.number = phoneNumber();
                cid.name = chance(85) ? callerName() : std::string();
                r.number = cid.number;
            }
            // Calls that went through a call analysis run carry its findings.
            if (chance(70)) {
                r.cid = cid.numberAbsence == 'P' ? "<PRIVATE>" : cid.numberAbsence == 'O' ? "<OUT OF AREA>" : cid.number;
                r.cidName = cid.nameAbsence == 'P'   ? "<PRIVATE>"
                            : cid.nameAbsence == 'O' ? "<OUT OF AREA>"
                                                     : cid.name;
            }
            r.callerId = cid;
        } else if (kind <= 95) {
            // Outgoing calls are 30% 9 plus a number, 35% 1 plus a number and 35% a three- or
            // four-digit extension. The second chance() draws only when the first fails.
            r.direction = outgoing;
            // An outside line, a long-distance call or an extension.
            if (chance(30))
                r.dialledDigits = std::string("9").append(phoneNumber());
            else if (chance(50))
                r.dialledDigits = std::string("1").append(phoneNumber());
            else
                r.dialledDigits = digits(pick(3, 4));
            r.number = r.dialledDigits;
            // 65% of outgoing calls also carry the dialled digits as DTMF.
            if (chance(65))
                r.dtmf = r.dialledDigits;
        }
        if (chance(15))
            r.notes = std::string(kNotes[pick(0, kNotes.size() - 1)]);
    }

    void nameFile(DemoRecording &r, std::set<std::string> &taken)
    {
        // A name is HHmmss, the kind letter and a suffix letter, for example 083000ua.au. The
        // first suffix whose relative path is still free is kept.
        const char kind = !r.direction ? 's' : *r.direction == incoming ? 'u' : 'd';
        const std::string time = r.start.time().toString("HHmmss").toStdString();
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            r.fileName = time + kind + letter + ".au";
            if (taken.insert(r.relativePath()).second)
                return;
        }
        // 26 calls of one line in one second: move the call on by a second.
        r.start = r.start.addSecs(1);
        // The retry starts again at suffix 'a' with the new second.
        nameFile(r, taken);
    }

    static void markInProgress(std::vector<DemoRecording> &out)
    {
        if (out.empty())
            return;
        // The newest call of one or two lines is still being recorded.
        std::vector<DemoRecording *> byStart;
        for (auto &r : out)
            byStart.push_back(&r);
        std::sort(byStart.begin(), byStart.end(),
                  [](const DemoRecording *a, const DemoRecording *b) { return a->start > b->start; });
        // Plans of 50 or more calls get two in-progress lines, and smaller plans get one.
        const std::size_t wanted = out.size() >= 50 ? 2 : 1;
        std::set<int> lines;
        for (auto *r : byStart) {
            if (lines.size() == wanted)
                break;
            // Walking newest first, only the first call met on each line is marked. With a single
            // line the loop never collects two lines, so it marks just one call.
            if (lines.insert(r->physicalChannel).second)
                r->inProgress = true;
        }
    }

    const DemoOptions &m_options;
    std::mt19937 m_rng;
};

} // namespace

std::vector<DemoRecording> planDemo(const DemoOptions &options)
{
    return Planner(options).run();
}

Samples demoAudio(const DemoRecording &recording)
{
    // Seeded from the recording alone, so its audio is the same whatever else was planned.
    std::mt19937 rng(recording.audioSeed);
    Samples out;
    appendSilence(out, 0.25);
    // A call with caller ID gets the data burst, one with dialled digits gets their DTMF, and one
    // with neither goes straight to speech.
    if (recording.callerId) {
        appendCallerIdBurst(out, mdmfMessage(*recording.callerId));
        appendSilence(out, 0.6);
    } else if (!recording.dialledDigits.empty()) {
        appendDtmf(out, recording.dialledDigits);
        appendSilence(out, 0.4);
    }
    appendSpeechLike(out, recording.speechSeconds, rng);
    appendSilence(out, 0.2);
    addLineNoise(out, rng);
    return out;
}

} // namespace demo
