# LOOMWRIGHT_SANITIZE selects a sanitizer for the whole build:
#   address  AddressSanitizer together with UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
# Any finding ends the program with an error, so a test that triggers one
# fails. Use a build folder of its own for each (see "Longer checks" in the
# README).
set(LOOMWRIGHT_SANITIZE "" CACHE STRING "Sanitizer for the whole build: address (with undefined) or thread")
set_property(CACHE LOOMWRIGHT_SANITIZE PROPERTY STRINGS "" address thread)

if(LOOMWRIGHT_SANITIZE STREQUAL "address")
  set(loomwright_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(LOOMWRIGHT_SANITIZE STREQUAL "thread")
  # Copies stay calls, so that the sanitizer sees them: the compiler would
  # otherwise expand fixed-size copies inline, where no race is noticed.
  set(loomwright_sanitize_flags -fsanitize=thread -fno-builtin-memcpy -fno-builtin-memmove -fno-builtin-memset)
elseif(NOT LOOMWRIGHT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LOOMWRIGHT_SANITIZE must be empty, 'address' or 'thread', not '${LOOMWRIGHT_SANITIZE}'")
endif()

if(loomwright_sanitize_flags)
  add_compile_options(${loomwright_sanitize_flags} -fno-omit-frame-pointer)
  add_link_options(${loomwright_sanitize_flags})
endif()
