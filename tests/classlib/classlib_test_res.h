/* Resource ids of the class library's test programs. */
#ifndef CLASSLIB_TEST_RES_H
#define CLASSLIB_TEST_RES_H

#define IDD_TEST_DIALOG 100
#define IDC_TEST_TEXT 1001
#define IDR_MAINFRAME 128
#define IDR_TESTTYPE 129
#define IDR_TOOLBAR_WORDS 131
#define IDR_MISSING 300
#define IDS_MODULE_STRING 200

#define ID_TEST_COMMAND 32771
#define ID_TEST_DISABLED 32772
#define ID_TEST_RANGE_FIRST 32780
#define ID_TEST_RANGE_LAST 32783

#endif
