/*
 * Google tests for trace::blackbox, a fixed ring of words. Each record stores its text pointers
 * followed by a tag word for the number of arguments. word(i) reads slot i modulo kSize, and slots
 * never written read as 0. Each box also links into a per-thread list whose head is current().
 */
#include "blackbox.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {
// Words are compared as pointer values, not text, so each check uses the same literal that was
// recorded.
std::uintptr_t word(const char* text)
{
    return reinterpret_cast<std::uintptr_t>(text);
}
}

TEST(Blackbox, RecordsArgumentsThenTag)
{
    trace::blackbox box;
    EXPECT_STREQ(box.name(), "blackbox_warning");
    const char* type = typeid(std::runtime_error).name();
    box.record("Validation error ", type);
    box.record("Exception ", type, " while reading data ", "int", ", performing default initialization");

    // Two texts plus a tag make 3 words, and five texts plus a tag make 6, 9 in all.
    EXPECT_EQ(box.writeCount(), 9u);
    EXPECT_EQ(box.lastComplete(), 9u);
    EXPECT_EQ(box.word(0), word("Validation error "));
    EXPECT_EQ(box.word(1), word(type));
    EXPECT_EQ(box.word(2), trace::blackbox::kTagTwoTexts);
    // The second record fills words 3 to 8, so its fourth text, "int", is word 6.
    EXPECT_EQ(box.word(6), word("int"));
    EXPECT_EQ(box.word(8), trace::blackbox::kTagFiveTexts);
}

TEST(Blackbox, RingWrapsOverTheOldestWords)
{
    trace::blackbox box;
    const char* texts[] = {"a", "b", "c", "d"};
    // 3 words per record: 400 records go round the 1024-word ring more than once.
    for (int i = 0; i < 400; ++i)
        box.record(texts[i % 4], texts[(i + 1) % 4]);

    ASSERT_EQ(box.writeCount(), 1200u);
    EXPECT_EQ(box.lastComplete(), 1200u);
    // The last record (i = 399) sits at 1197..1199, i.e. ring slots 173..175.
    EXPECT_EQ(box.word(1197), word("d"));
    EXPECT_EQ(box.word(1198), word("a"));
    EXPECT_EQ(box.word(1199), trace::blackbox::kTagTwoTexts);
    // 1197 minus 1024 is 173, so both indices read the same slot.
    EXPECT_EQ(box.word(173), box.word(1197));
    // Slot 178 still holds word 178 of the first lap: record 59's second text.
    EXPECT_EQ(box.word(178), word(texts[(59 + 1) % 4]));
    // Slot 176 still holds record 58's tag (58 × 3 + 2); word 1200 has not been written yet.
    EXPECT_EQ(box.word(176), trace::blackbox::kTagTwoTexts);

    box.recordWords(7, {1, 2});
    // After words 1200 and 1201, the tag 7 goes last, in word 1202.
    EXPECT_EQ(box.word(1202), 7u);
}

TEST(Blackbox, NestedBoxesFormThePerThreadList)
{
    ASSERT_EQ(trace::blackbox::current(), nullptr);
    {
        trace::blackbox outer;
        {
            trace::blackbox inner;
            EXPECT_EQ(trace::blackbox::current(), &inner);
            EXPECT_EQ(inner.previous(), &outer);
            // A copy starts with no words and becomes the newest head of the list.
            trace::blackbox copy(inner);
            EXPECT_EQ(copy.writeCount(), 0u);
            EXPECT_EQ(trace::blackbox::current(), &copy);
        }
        EXPECT_EQ(trace::blackbox::current(), &outer);
    }
    EXPECT_EQ(trace::blackbox::current(), nullptr);
}

TEST(Blackbox, OutOfOrderDestructionKeepsTheNewestHead)
{
    auto first = std::make_unique<trace::blackbox>();
    trace::blackbox second;
    // Destroying a box that is not the head leaves the newest box as head.
    first.reset();
    EXPECT_EQ(trace::blackbox::current(), &second);
}

TEST(Blackbox, UnwrittenWordsReadAsZeroBeforeAndAfterTheFirstRecord)
{
    trace::blackbox box;
    EXPECT_EQ(box.word(0), 0u);
    EXPECT_EQ(box.word(trace::blackbox::kSize - 1), 0u);

    box.record("a", "b");
    EXPECT_EQ(box.word(0), word("a"));
    EXPECT_EQ(box.word(3), 0u);
    EXPECT_EQ(box.word(trace::blackbox::kSize - 1), 0u);

    const trace::blackbox copy(box);
    // A copy does not take the source's words, so it reads 0.
    EXPECT_EQ(copy.word(0), 0u);
}
