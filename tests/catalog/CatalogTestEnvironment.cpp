#include "CatalogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The application object and the record types exist before any test starts a
// scanner thread, as they do in the program, where main registers them first.
class CatalogTestEnvironment : public testing::Environment {
public:
    void SetUp() override { catalogtest::app(); }
};

[[maybe_unused]] const testing::Environment *const kEnvironment
    = testing::AddGlobalTestEnvironment(new CatalogTestEnvironment);

} // namespace
