#pragma once
// The workbench's resources as tables: command ids, the string table (status-bar prompt
// "\n" tooltip), the two menus, the toolbar, the accelerators, the file-dialog filters and
// the fixed texts. Every other workbench file takes its texts from here, so each text is
// written once. Texts are UTF-8.

#include <QString>
#include <span>

namespace tempa {

// Command ids: the platform's standard ones keep their standard values.
enum ECommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PAGE_SETUP = 57605,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,  // up to 57631: the recent files
    ID_FILE_MRU_LAST = 57631,
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_CLEAR_ALL = 57633,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_FIND = 57636,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_REPEAT = 57640,
    ID_EDIT_REPLACE = 57641,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_WINDOW_SPLIT = 57653,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_INDICATOR_EXT = 59136,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
    ID_INDICATOR_OVR = 59140,
    ID_INDICATOR_REC = 59141,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_OUTPUTBAR = 32771,
    ID_OUTPUT_CLEAR = 32772,
    ID_OUTPUT_HIDE = 32773,
    ID_MODEL_COMPILE = 32774,
    ID_MODEL_INPUT = 32778,
    ID_CHECK_STATESPACE = 32779,
    ID_CHECK_PROPERTY = 32783,
    ID_PROPERTY_COMPILE = 32784,
    ID_VIEW_MODELPICTURE = 32785,  // the picture of the active model's network
    ID_CHECK_ZONES = 32790,        // checkable: 检测 searches the zone graph
    ID_CHECK_CROSS = 32791,        // checkable: the cross-check after a delay-line check
    ID_WINDOW_ACTIVATE = 61215,    // prompt of the window list entries of "窗口(&W)"
};

// Resource ids of the two menus: 128 while no document is open, 129 while one is.
inline constexpr int kMenuNoDocument = 128;
inline constexpr int kMenuDocument = 129;

namespace res {

inline constexpr const char* kAppTitle = "TEMPA_ZorurIzadiing";  // strings 128 and 57344
inline constexpr const char* kIdle = "就绪";
inline constexpr const char* kSettingsKey = "Local AppWizard-Generated Applications";
inline constexpr int kRecentFiles = 4;
// Document string of template 129: window title, document name, new-file name, filter,
// extension, registry type, registry name.
inline constexpr const char* kDocString =
    "\nModel\nModem\nXML Files (*.xml)\n.xml\nModel.Document\nXML Document";
inline constexpr const char* kOutputBarTitle = "输出";
inline constexpr const char* kCompileTab = "编译";
inline constexpr const char* kOtherTab = "其它";
inline constexpr const char* kSavePrompt = "是否保存修改？";
inline constexpr const char* kFirstSaveName = "Property.pro";
inline constexpr const char* kAllFiles = "所有文件 (*.*)";
inline constexpr const char* kRecentFilesLabel = "最近文件";
inline constexpr const char* kAboutLabel = "关于 TEMPA_ZorurIzadiing";

// The workbench's own messages (the Parts leave these texts to the workbench).
inline constexpr const char* kCannotRead = "无法打开文件 %1。";
inline constexpr const char* kCannotSave = "无法保存文件 %1：%2\n文本仍标记为已修改。";
inline constexpr const char* kCannotEncode =
    "文件 %1 不能以 %2 编码保存：文本含有该编码没有的字符。";
inline constexpr const char* kProgressTitle = "检测";
inline constexpr const char* kProgressText =
    "正在生成状态空间……\n已存储节点：%1\n等待节点：%2\n已用时间：%3 秒";
inline constexpr const char* kProgressCancel = "取消";
inline constexpr const char* kCheckDone = "检测完成：%1 个节点，%2 个性质，生成用时 %3 毫秒";
inline constexpr const char* kZoneProgressText =
    "正在搜索区域图……\n已存储状态：%1\n等待状态：%2\n已用时间：%3 秒";
inline constexpr const char* kCrossProgressText =
    "正在用区域图交叉检验……\n已存储状态：%1\n等待状态：%2\n已用时间：%3 秒";
inline constexpr const char* kZoneCheckDone =
    "区域图检测完成：%1 个符号状态，%2 个性质，搜索用时 %3 毫秒";
inline constexpr const char* kZoneCheckStopped = "区域图检测中止：%1 个符号状态，%2 个性质";
inline constexpr const char* kCrossCheckAgree = "交叉检验：%1 个性质与区域图一致";
inline constexpr const char* kCrossCheckDisagree = "交叉检验：%1 个性质中 %2 个与区域图不一致";
// The trace table of the "其它" tab: the property list's entries and the six columns.
inline constexpr const char* kTraceProperty = "性质 %1";
inline constexpr const char* kTraceColumns[] = {"步骤", "延迟", "跳转", "位置", "变量", "时钟"};
inline constexpr const char* kTraceNone = "没有轨迹";
inline constexpr const char* kTracePrevious = "上一步";
inline constexpr const char* kTraceNext = "下一步";
inline constexpr const char* kResultColumns[] = {"编号", "类型", "性质",
                                                 "结论", "引擎", "轨迹文件"};
inline constexpr const char* kCheckStoppedStatus =
    "检测中止：%1 个节点，%2 个性质，生成用时 %3 毫秒；结论只涵盖已找到的节点";
// A delay-line check refused because the model uses what only the zone graph decides.
inline constexpr const char* kCheckRefusedStatus = "未检测：该模型只能用区域图检测";
inline constexpr const char* kStaleModelQuestion =
    "编译后的模型 %1 在上次检测之后已改变，已有的节点不再属于它。\n是否重新检测(生成状态空间)？";
inline constexpr const char* kFileChangedQuestion = "文件 %1 已在磁盘上被改变。\n是否重新载入？";
inline constexpr const char* kTraceCount = "%1 条区域图轨迹";
// Settings of the check commands (under the settings key).
inline constexpr const char* kCheckGroup = "Check";
inline constexpr const char* kZoneEngineKey = "ZoneEngine";
inline constexpr const char* kCrossCheckKey = "CrossCheck";
inline constexpr const char* kOutputHideLabel = "隐藏";
inline constexpr const char* kOutputClearLabel = "清空";
inline constexpr const char* kSaveCancel = "取消";
inline constexpr const char* kInfoKind = "信息";  // compile-list rows that are no diagnostic
inline constexpr const char* kCaretPane = "行 %1, 列 %2";
inline constexpr const char* kFindLabel = "查找:";
inline constexpr const char* kReplaceLabel = "替换为:";
inline constexpr const char* kFindNext = "下一个";
inline constexpr const char* kFindPrevious = "上一个";
inline constexpr const char* kReplaceOne = "替换";
inline constexpr const char* kReplaceAll = "全部替换";
inline constexpr const char* kMatchCase = "区分大小写";
inline constexpr const char* kNotFound = "未找到“%1”";
inline constexpr const char* kReplaced = "已替换 %1 处";
inline constexpr const char* kPictureTitle = "模型图 - %1";
inline constexpr const char* kPictureNoModel = "找不到 %1 的模型源文件（.txt、.tck 或 .xml）。";
inline constexpr const char* kPictureErrors = "模型 %1 有错误，无法画出：\n%2";
inline constexpr const char* kPictureLayoutFailed = "无法排列模型图：%1";
inline constexpr const char* kExportSvg = "导出 SVG...";
inline constexpr const char* kExportPng = "导出 PNG...";
inline constexpr const char* kExportFailed = "无法写入 %1。";

// One entry of the string table: the text of a command's prompt, "status\ntooltip".
struct SPrompt {
    int id;
    const char* text;
};
std::span<const SPrompt> Prompts();
// The whole prompt of id ("" when it has none); the part before "\n" (status bar) and the
// part after it (tooltip; "" when there is no "\n").
QString Prompt(int id);
QString StatusPrompt(int id);
QString TooltipPrompt(int id);
// Names of the status-bar indicators (strings 59136 to 59141).
QString IndicatorName(int id);

// One menu item: label (the accelerator text after a tab belongs to it) and command id.
// Id 0 is a separator; ID_FILE_MRU_FILE1 stands for the recent-file list.
struct SMenuItem {
    const char* label;
    int id;
};
struct SMenu {
    const char* title;
    std::span<const SMenuItem> items;
};
// The popups of menu 128 or 129, in order; empty for any other id.
std::span<const SMenu> Menu(int menuId);

// Toolbar 128 in order; 0 is a separator.
std::span<const int> ToolbarButtons();

// Accelerator table 128.
struct SAccelerator {
    const char* keys;  // in QKeySequence's portable text form
    int id;
};
std::span<const SAccelerator> Accelerators();

// A file-dialog filter: the label shown and the pattern it selects.
struct SFilter {
    const char* label;
    const char* pattern;
};
// Filters of the first save (in order), of the open dialog, and of Save As for a document
// kind (an EDocKind; empty for kDocNone or any other value). Each ends with the all-files
// entry.
std::span<const SFilter> SaveFilters();
std::span<const SFilter> OpenFilters();
std::span<const SFilter> SaveAsFilters(int kind);
// Save As for a document with path: the kind's filters, except that a ".tck" file of kind 2
// is offered its own TChecker filter first.
std::span<const SFilter> SaveAsFilters(int kind, const QString& path);
// Filters of the picture export (SVG, PNG).
std::span<const SFilter> PictureFilters();

// Icon of a toolbar command in the resource file (":/icons/..."); "" without one.
QString CommandIconPath(int id);
// Icons of the output bar's two tabs.
inline constexpr const char* kCompileTabIcon = ":/icons/tab-compile.svg";
inline constexpr const char* kOtherTabIcon = ":/icons/tab-other.svg";

}  // namespace res
}  // namespace tempa
