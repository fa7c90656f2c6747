/* ThreadTest.h - the thread rule: commands from several threads at once give each its own, correct skin. */
#ifndef VELDAMO_TESTS_CAPI_THREADTEST_H
#define VELDAMO_TESTS_CAPI_THREADTEST_H

void test_threads(void);

#endif
