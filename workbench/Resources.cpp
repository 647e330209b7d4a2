/*
 * Holds the user interface's fixed data in constant tables and gives access to it by id or as
 * whole lists. List functions return spans over static arrays, so the results stay valid while the
 * program runs and callers own nothing. Single lookups scan a table from the top, take the first
 * match and give an empty string when there is none. Menus, toolbar, accelerators, prompts and
 * icons are joined only by command id, so a new command may need a row in several tables.
 */
#include "workbench/Resources.h"

#include <array>

#include "workbench/DocKind.h"

namespace tempa::res {

namespace {

// The first newline divides a row's status text from its tooltip; a row without one, such as
// ID_OUTPUT_CLEAR, has no tooltip. Ids must be unique, since a second row with the same id would
// not be reached.
constexpr SPrompt kPromptTable[] = {
    {ID_FILE_NEW, "建立新文档\n新建"},
    {ID_FILE_OPEN, "打开一个现有文档\n打开"},
    {ID_FILE_CLOSE, "关闭活动文档\n关闭"},
    {ID_FILE_SAVE, "保存活动文档\n保存"},
    {ID_FILE_SAVE_AS, "将活动文档以一个新文件名保存\n另存为"},
    {ID_FILE_PAGE_SETUP, "改变打印选项\n页面设置"},
    {ID_FILE_PRINT_SETUP, "改变打印机及打印选项\n打印设置"},
    {ID_FILE_PRINT, "打印活动文档\n打印"},
    {ID_FILE_PRINT_PREVIEW, "显示整页\n打印预览"},
    {ID_EDIT_CLEAR, "删除被选对象\n删除"},
    {ID_EDIT_CLEAR_ALL, "全部删除\n全部删除"},
    {ID_EDIT_COPY, "复制被选对象并将其置于剪贴板上\n复制"},
    {ID_EDIT_CUT, "剪切被选对象并将其置于剪贴板上\n剪切"},
    {ID_EDIT_FIND, "查找指定的正文\n查找"},
    {ID_EDIT_PASTE, "插入剪贴板内容\n粘贴"},
    {ID_EDIT_REPEAT, "重复上一步操作\n重复"},
    {ID_EDIT_REPLACE, "用不同的正文替换指定的正文\n替换"},
    {ID_EDIT_SELECT_ALL, "选择整个文档\n选择全部"},
    {ID_EDIT_UNDO, "撤消最后一步操作\n撤消"},
    {ID_EDIT_REDO, "重新执行先前已撤消的操作\n重新执行"},
    {ID_WINDOW_NEW, "为活动文档打开另一个窗口\n新建窗口"},
    {ID_WINDOW_ARRANGE, "将图标排列在窗口底部\n排列图标"},
    {ID_WINDOW_CASCADE, "排列窗口成相互重叠\n层叠窗口"},
    {ID_WINDOW_TILE_HORZ, "排列窗口成互不重叠\n平铺窗口"},
    {ID_WINDOW_TILE_VERT, "排列窗口成互不重叠\n平铺窗口"},
    {ID_WINDOW_SPLIT, "将活动的窗口分隔成窗格\n分隔"},
    {ID_APP_ABOUT, "显示程序信息，版本号和版权\n关于"},
    {ID_APP_EXIT, "退出应用程序；提示保存文档\n退出"},
    {ID_NEXT_PANE, "切换到下一个窗格\n下一窗格"},
    {ID_PREV_PANE, "切换回前一个窗格\n前一窗格"},
    {ID_VIEW_TOOLBAR, "显示或隐藏工具栏\n显隐工具栏"},
    {ID_VIEW_STATUS_BAR, "显示或隐藏状态栏\n显隐状态栏"},
    {ID_VIEW_OUTPUTBAR, "Show or hide Output\nToggle Output"},
    {ID_OUTPUT_CLEAR, "清空"},
    {ID_OUTPUT_HIDE, "hide the output bar"},
    {ID_CHECK_ZONES, "检测时搜索区域图（稠密时间），给出见证轨迹\n区域图检测"},
    {ID_CHECK_CROSS, "延迟线检测之后用区域图在预算内复核每个性质\n交叉检验"},
    {61184, "改变窗口大小"},
    {61185, "改变窗口位置"},
    {61186, "将窗口缩小成图标"},
    {61187, "把窗口放大到最大尺寸"},
    {61188, "切换到下一个文档窗口"},
    {61189, "切换到先前的文档窗口"},
    {61190, "关闭活动的窗口并提示保存所有文档"},
    {61202, "把窗口恢复到正常大小"},
    {61203, "激活任务表"},
    {ID_WINDOW_ACTIVATE, "激活该窗口"},
    {ID_VIEW_MODELPICTURE, "以图形显示活动模型的自动机网络\n模型图"},
    {61445, "关闭打印预览模式\n取消预阅"},
};

// One text shared by the whole range of recent-file ids, which therefore need no rows in the table
// above.
constexpr const char* kRecentPrompt = "打开该文档";

// Searched only by IndicatorName; Prompt does not find these ids.
constexpr SPrompt kIndicators[] = {
    {ID_INDICATOR_EXT, "扩展名"}, {ID_INDICATOR_CAPS, "大写"}, {ID_INDICATOR_NUM, "数字"},
    {ID_INDICATOR_SCRL, "滚动"},  {ID_INDICATOR_OVR, "改写"},  {ID_INDICATOR_REC, "记录"},
};

// Id 0 is what marks the separator, so no real command may use 0.
constexpr SMenuItem kSep{"", 0};

constexpr SMenuItem kFile128[] = {
    {"新建(&N)\tCtrl+N", ID_FILE_NEW},
    {"打开(&O)...\tCtrl+O", ID_FILE_OPEN},
    kSep,
    {"打印设置(&R)...", ID_FILE_PRINT_SETUP},
    kSep,
    {"最近文件", ID_FILE_MRU_FILE1},
    kSep,
    {"退出(&X)", ID_APP_EXIT},
};
// Adds to the shorter file menu the commands that need an open document: close, save, save as,
// print and preview.
constexpr SMenuItem kFile129[] = {
    {"新建(&N)\tCtrl+N", ID_FILE_NEW},
    {"打开(&O)...\tCtrl+O", ID_FILE_OPEN},
    {"关闭(&C)", ID_FILE_CLOSE},
    {"保存(&S)\tCtrl+S", ID_FILE_SAVE},
    {"另存为(&A)...", ID_FILE_SAVE_AS},
    kSep,
    {"打印(&P)...\tCtrl+P", ID_FILE_PRINT},
    {"打印预览(&V)", ID_FILE_PRINT_PREVIEW},
    {"打印设置(&R)...", ID_FILE_PRINT_SETUP},
    kSep,
    {"最近文件", ID_FILE_MRU_FILE1},
    kSep,
    {"退出(&X)", ID_APP_EXIT},
};
constexpr SMenuItem kEdit[] = {
    {"撤消(&U)\tCtrl+Z", ID_EDIT_UNDO},    kSep,
    {"剪切(&T)\tCtrl+X", ID_EDIT_CUT},     {"复制(&C)\tCtrl+C", ID_EDIT_COPY},
    {"粘贴(&P)\tCtrl+V", ID_EDIT_PASTE},   kSep,
    {"查找(&F)...\tCtrl+F", ID_EDIT_FIND}, {"替换(&R)...\tCtrl+H", ID_EDIT_REPLACE},
};
// Used by both menus, so a change here shows with and without a document.
constexpr SMenuItem kView[] = {
    {"工具栏(&T)", ID_VIEW_TOOLBAR},   {"状态栏(&S)", ID_VIEW_STATUS_BAR},   kSep,
    {"输出栏(&O)", ID_VIEW_OUTPUTBAR}, {"模型图(&G)", ID_VIEW_MODELPICTURE},
};
// ID_FILE_NEW appears here under a second label besides its entry in the file menu, so a command
// id does not identify a single menu item.
constexpr SMenuItem kCheck128[] = {
    {"模型输入", ID_MODEL_INPUT},
    {"属性输入", ID_FILE_NEW},
};
constexpr SMenuItem kCheck129[] = {
    {"模型输入", ID_MODEL_INPUT},
    {"属性输入", ID_FILE_NEW},
    kSep,
    {"模型编译", ID_MODEL_COMPILE},
    {"属性编译", ID_PROPERTY_COMPILE},
    kSep,
    {"检测(生成状态空间)", ID_CHECK_STATESPACE},
    {"检测性质", ID_CHECK_PROPERTY},
    kSep,
    {"用区域图检测", ID_CHECK_ZONES},
    {"交叉检验", ID_CHECK_CROSS},
};
constexpr SMenuItem kWindow[] = {
    {"新建窗口(&N)", ID_WINDOW_NEW},
    {"层叠(&C)", ID_WINDOW_CASCADE},
    {"平铺(&T)", ID_WINDOW_TILE_HORZ},
    {"排列图标(&A)", ID_WINDOW_ARRANGE},
};
constexpr SMenuItem kHelp[] = {
    {"关于 TEMPA_ZorurIzadiing(&A)...", ID_APP_ABOUT},
};

// Each entry's span refers to one of the item arrays above, which must therefore have static
// storage and be defined first.
constexpr SMenu kMenu128[] = {
    {"文件(&F)", kFile128},
    {"查看(&V)", kView},
    {"模型检测(&M)", kCheck128},
    {"帮助(&H)", kHelp},
};
constexpr SMenu kMenu129[] = {
    {"文件(&F)", kFile129},      {"编辑(&E)", kEdit},   {"查看(&V)", kView},
    {"模型检测(&M)", kCheck129}, {"窗口(&W)", kWindow}, {"帮助(&H)", kHelp},
};

// The array order is the button order, and each 0 starts a new group.
constexpr int kToolbar[] = {
    ID_FILE_NEW,         ID_FILE_OPEN,
    ID_FILE_SAVE,        0,
    ID_MODEL_COMPILE,    ID_PROPERTY_COMPILE,
    ID_CHECK_STATESPACE, ID_VIEW_MODELPICTURE,
    ID_EDIT_CUT,         ID_EDIT_COPY,
    ID_EDIT_PASTE,       0,
    ID_FILE_PRINT,       0,
    ID_APP_ABOUT,
};

// Undo, cut, copy and paste have two rows each: Ctrl+Z and Alt+Backspace both give ID_EDIT_UNDO.
// Code that sets shortcuts per command must collect all rows of an id, not stop at the first. Menu
// labels repeat some of these keys as text after the tab, so a changed key must be changed there
// too.
constexpr SAccelerator kAccelerators[] = {
    {"Ctrl+N", ID_FILE_NEW},     {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+P", ID_FILE_PRINT},   {"Ctrl+Z", ID_EDIT_UNDO},   {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+X", ID_EDIT_CUT},     {"Shift+Del", ID_EDIT_CUT}, {"Ctrl+C", ID_EDIT_COPY},
    {"Ctrl+Ins", ID_EDIT_COPY},  {"Ctrl+V", ID_EDIT_PASTE},  {"Shift+Ins", ID_EDIT_PASTE},
    {"F6", ID_NEXT_PANE},        {"Shift+F6", ID_PREV_PANE}, {"Ctrl+F", ID_EDIT_FIND},
    {"Ctrl+H", ID_EDIT_REPLACE},
};

// "*.*" of the all-files label selects every file, also those without a dot.
constexpr SFilter kAll{kAllFiles, "*"};
// Text comes first here, while the open dialog's list starts with XML and also offers "*.tck".
constexpr SFilter kSaveFilters[] = {
    {"Text Files (*.txt)", "*.txt"},
    {"Property Files (*.pro)", "*.pro"},
    {"XML Files (*.xml)", "*.xml"},
    {"Objective Files (*.obj)", "*.obj"},
    kAll,
};
constexpr SFilter kOpenFilters[] = {
    {"XML Files (*.xml)", "*.xml"},      {"Text Files (*.txt)", "*.txt"},
    {"TChecker Files (*.tck)", "*.tck"}, {"Objective Files (*.obj)", "*.obj"},
    {"Property Files (*.pro)", "*.pro"}, kAll,
};
constexpr SFilter kSaveAsXml[] = {{"XML Files (*.xml)", "*.xml"}, kAll};
constexpr SFilter kSaveAsTck[] = {
    {"TChecker Files (*.tck)", "*.tck"}, {"Text Files (*.txt)", "*.txt"}, kAll};
// Has no all-files entry, unlike the document filters, so each choice names one of the two picture
// formats.
constexpr SFilter kPictureFilters[] = {{"SVG Files (*.svg)", "*.svg"},
                                       {"PNG Files (*.png)", "*.png"}};

// Ties a command to its picture. Each nonzero id in kToolbar has a row in the table below; a new
// button without one would get an empty path.
struct SIcon {
    int id;
    const char* path;
};
constexpr SIcon kIcons[] = {
    {ID_FILE_NEW, ":/icons/new.svg"},
    {ID_FILE_OPEN, ":/icons/open.svg"},
    {ID_FILE_SAVE, ":/icons/save.svg"},
    {ID_MODEL_COMPILE, ":/icons/model-compile.svg"},
    {ID_PROPERTY_COMPILE, ":/icons/property-compile.svg"},
    {ID_CHECK_STATESPACE, ":/icons/check.svg"},
    {ID_VIEW_MODELPICTURE, ":/icons/model-picture.svg"},
    {ID_EDIT_CUT, ":/icons/cut.svg"},
    {ID_EDIT_COPY, ":/icons/copy.svg"},
    {ID_EDIT_PASTE, ":/icons/paste.svg"},
    {ID_FILE_PRINT, ":/icons/print.svg"},
    {ID_APP_ABOUT, ":/icons/about.svg"},
};
constexpr SFilter kSaveAsTxt[] = {{"Text Files (*.txt)", "*.txt"}, kAll};
constexpr SFilter kSaveAsObj[] = {{"Objective Files (*.obj)", "*.obj"}, kAll};
constexpr SFilter kSaveAsPro[] = {{"Property Files (*.pro)", "*.pro"}, kAll};

// Returns a pointer into the static table, or null for an unknown id, which the caller must test.
const SPrompt* FindPrompt(int id) {
    for (const SPrompt& p : kPromptTable)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

std::span<const SPrompt> Prompts() {
    return kPromptTable;
}

QString Prompt(int id) {
    // The range is tested before the table: ids 57616 to 57631, both ends included, share one
    // prompt, so 57619 gives the same text as 57616.
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) return QString::fromUtf8(kRecentPrompt);
    const SPrompt* p = FindPrompt(id);
    // Ids without a row, such as ID_MODEL_COMPILE, end here with an empty string. The tables hold
    // UTF-8, so Chinese texts must be decoded with fromUtf8.
    return p ? QString::fromUtf8(p->text) : QString();
}

QString StatusPrompt(int id) {
    // Section 0 is the text before the first newline, or the whole text when there is none.
    return Prompt(id).section(QLatin1Char('\n'), 0, 0);
}

QString TooltipPrompt(int id) {
    QString text = Prompt(id);
    qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // For ID_FILE_NEW the newline is at index 5, so the tooltip is the text from index 6 on.
    // Without a newline the result is empty, not the status text repeated.
    return nl < 0 ? QString() : text.mid(nl + 1);
}

QString IndicatorName(int id) {
    for (const SPrompt& p : kIndicators)
        if (p.id == id) return QString::fromUtf8(p.text);
    return QString();
}

std::span<const SMenu> Menu(int menuId) {
    if (menuId == kMenuNoDocument) return kMenu128;
    if (menuId == kMenuDocument) return kMenu129;
    // An unknown id gives an empty span, which a caller can loop over without a special case.
    return {};
}

std::span<const int> ToolbarButtons() {
    return kToolbar;
}

std::span<const SAccelerator> Accelerators() {
    return kAccelerators;
}

std::span<const SFilter> SaveFilters() {
    return kSaveFilters;
}

std::span<const SFilter> OpenFilters() {
    return kOpenFilters;
}

// Picks by document kind, so the first filter matches the kind's own extension and the all-files
// entry follows.
std::span<const SFilter> SaveAsFilters(int kind) {
    switch (kind) {
        case kDocXml:
            return kSaveAsXml;
        case kDocTxt:
            return kSaveAsTxt;
        case kDocObj:
            return kSaveAsObj;
        case kDocPro:
            return kSaveAsPro;
        default:
            return {};
    }
}

std::span<const SFilter> SaveAsFilters(int kind, const QString& path) {
    // A TChecker file has the same kind as plain text, so only its path tells them apart. The
    // ending is compared without regard to case, so "NET.TCK" matches too; with another kind the
    // ending is ignored.
    if (kind == kDocTxt && path.endsWith(QLatin1String(".tck"), Qt::CaseInsensitive))
        return kSaveAsTck;
    return SaveAsFilters(kind);
}

std::span<const SFilter> PictureFilters() {
    return kPictureFilters;
}

QString CommandIconPath(int id) {
    // A toolbar separator's 0 matches no row and gives an empty path, like a command without an
    // icon.
    for (const SIcon& icon : kIcons)
        if (icon.id == id) return QString::fromLatin1(icon.path);
    return QString();
}

}  // namespace tempa::res
