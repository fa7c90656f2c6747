/* Check.h - the checks of the C interface's tests: each failed check is printed with its place, and the
 * program's exit status says whether any failed. Plain C, so that the tests see the header as C does. */
#ifndef VELDAMO_TESTS_CAPI_CHECK_H
#define VELDAMO_TESTS_CAPI_CHECK_H

#include <stdio.h>
#include <string.h>

#include "capi/veldamo_skin.h"

/* Counts and prints failed checks in C test code without stopping the test, so one run can show
   several failures. Each macro raises this shared counter when its check fails and writes the
   place with the expression's text or the values to stderr. The macros that take a call keep its
   status in a local first and read the library's last error only after the call. One source file
   of the program must define the counter, since this line only declares it. The increment is not
   synchronised, so checks belong on one thread; the workers in ThreadTest.c count in their own
   `wrong` field instead. */
extern int check_failures;

/* The do/while (0) makes the expansion a single statement that takes a semicolon, so `if (x)
   CHECK(y); else ...` parses as it reads. The condition is evaluated once. Its source text is
   passed as an argument for %s, not joined to the format, so a condition such as `n % 2 == 0` is
   printed unchanged. */
#define CHECK(condition)                                                                                     \
  do {                                                                                                       \
    if (!(condition)) {                                                                                      \
      ++check_failures;                                                                                      \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                          \
    }                                                                                                        \
  } while (0)

/* A call that must succeed; on failure the status and the library's message are printed. */
#define CHECK_OK(call)                                                                                       \
  do {                                                                                                       \
    const int32_t check_status_ = (call);                                                                    \
    if (check_status_ != VS_OK) {                                                                            \
      ++check_failures;                                                                                      \
      fprintf(stderr, "%s:%d: %s gave %s: %s\n", __FILE__, __LINE__, #call, vs_status_name(check_status_),   \
              vs_last_error());                                                                              \
    }                                                                                                        \
  } while (0)

/* A call that must be refused with `status` and a message. */
#define CHECK_REFUSED(status, call)                                                                          \
  do {                                                                                                       \
    const int32_t check_status_ = (call);                                                                    \
    if (check_status_ != (status) || vs_last_error()[0] == '\0') {                                           \
      ++check_failures;                                                                                      \
      fprintf(stderr, "%s:%d: %s gave %s (\"%s\"), expected %s\n", __FILE__, __LINE__, #call,                \
              vs_status_name(check_status_), vs_last_error(), vs_status_name(status));                       \
    }                                                                                                        \
  } while (0)

/* A NULL `actual` counts as a failure and is printed as (null); it is tested first because strcmp
   needs two strings. `actual` is evaluated once, into a local, but `expected` is evaluated again
   for the message on a failure, so it should have no side effects, and it must not be NULL. */
#define CHECK_TEXT(expected, actual)                                                                         \
  do {                                                                                                       \
    const char* check_actual_ = (actual);                                                                    \
    if (check_actual_ == NULL || strcmp((expected), check_actual_) != 0) {                                   \
      ++check_failures;                                                                                      \
      fprintf(stderr, "%s:%d: expected \"%s\", got \"%s\"\n", __FILE__, __LINE__, (expected),                \
              check_actual_ ? check_actual_ : "(null)");                                                     \
    }                                                                                                        \
  } while (0)

#endif
