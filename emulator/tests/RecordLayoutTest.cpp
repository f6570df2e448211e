// The records of the C interface, checked from this compiler (the header
// below holds static assertions) and from libtcc, which compiles the same
// checks as C at run time, as the simulation runner compiles programs.
#include "RecordLayoutCheck.h"

#include <gtest/gtest.h>

#include <libtcc.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void collectError(void* opaque, const char* message)
{
    static_cast<std::string*>(opaque)->append(message).append("\n");
}

// libtcc loses a few bytes on its way out of a failed compilation; the leak
// check leaves out what it allocates meanwhile.
struct LibtccLeaksIgnored
{
#if defined(__SANITIZE_ADDRESS__)
    LibtccLeaksIgnored()
    {
        __lsan_disable();
    }
    ~LibtccLeaksIgnored()
    {
        __lsan_enable();
    }
#endif
};

} // namespace

TEST(RecordLayout, LibtccCompiledCodeSeesTheSameRecords)
{
    TCCState* state = tcc_new();
    ASSERT_NE(state, nullptr);
    std::string errors;
    tcc_set_error_func(state, &errors, collectError);
    tcc_set_lib_path(state, QB2XXEMU_TCC_LIB_PATH);
    tcc_add_include_path(state, QB2XXEMU_PUBLIC_INCLUDE);
    tcc_add_include_path(state, QB2XXEMU_TEST_INCLUDE);
    tcc_set_output_type(state, TCC_OUTPUT_MEMORY);

    // The checks are compile-time; the function reports what tcc computed
    // so that a mismatch also names the values.
    const char* source = R"(
#include "RecordLayoutCheck.h"
void layout(size_t* out)
{
    out[0] = sizeof(QB2XXEMU_EmulatorParameters);
    out[1] = offsetof(QB2XXEMU_EmulatorParameters, graphicsCallback);
    out[2] = offsetof(QB2XXEMU_EmulatorParameters, flash);
    out[3] = sizeof(QB2XXEMU_FlashParameters);
    out[4] = offsetof(QB2XXEMU_EmulatorParameters, reduceGraphicsThreads);
}
)";
    ASSERT_EQ(tcc_compile_string(state, source), 0) << errors;
    ASSERT_GE(tcc_relocate(state, TCC_RELOCATE_AUTO), 0) << errors;
    auto layout = reinterpret_cast<void (*)(size_t*)>(tcc_get_symbol(state, "layout"));
    ASSERT_NE(layout, nullptr);
    size_t seen[5] = {};
    layout(seen);
    EXPECT_EQ(seen[0], sizeof(QB2XXEMU_EmulatorParameters));
    EXPECT_EQ(seen[1], offsetof(QB2XXEMU_EmulatorParameters, graphicsCallback));
    EXPECT_EQ(seen[2], offsetof(QB2XXEMU_EmulatorParameters, flash));
    EXPECT_EQ(seen[3], sizeof(QB2XXEMU_FlashParameters));
    EXPECT_EQ(seen[4], offsetof(QB2XXEMU_EmulatorParameters, reduceGraphicsThreads));
    tcc_delete(state);
}

TEST(RecordLayout, LibtccRejectsAWrongLayout)
{
    // The check itself must bite: a record that differs fails to compile.
    TCCState* state = tcc_new();
    ASSERT_NE(state, nullptr);
    std::string errors;
    tcc_set_error_func(state, &errors, collectError);
    tcc_set_lib_path(state, QB2XXEMU_TCC_LIB_PATH);
    tcc_set_output_type(state, TCC_OUTPUT_MEMORY);
    [[maybe_unused]] LibtccLeaksIgnored ignored;
    EXPECT_NE(tcc_compile_string(state,
                  "#include <stddef.h>\n"
                  "struct R { char a; int b; };\n"
                  "_Static_assert(offsetof(struct R, b) == 1, \"packed\");\n"),
        0);
    EXPECT_NE(errors.find("packed"), std::string::npos);
    tcc_delete(state);
}
