/* Resource ids of the test control. */
#define IDS_OLETEST 1
#define IDS_OLETEST_PPG 2
#define IDS_OLETEST_PPG_CAPTION 200
#define IDD_PROPPAGE_OLETEST 200
#define IDC_CAPTION 201
#define IDC_ENABLED 202
#define IDB_OLETEST 1
