#pragma once
// WordBasic dispatch ids: the commands and their named arguments, where Word's type library
// stood. Both the caller (the Word link) and the word processor's dispatch use these names;
// the log keeps printing the numbers.

namespace wb {

enum Command : int {
    FileNew = 79,                   // template, or none: new active document on it
    FileOpen = 80,                  // path
    MailMergeOpenDataSource = 81,   // file, or named arguments (OpenDataSourceArg)
    FileSaveAs = 84,                // path
    FileTemplates = 87,             // named: FileTemplatesArg
    EditPaste = 110,                // the clipboard's RTF at the insertion point
    EditFind = 112,                 // text; EditFindFound tells whether it found
    EditAutoText = 123,             // store or insert an AutoText entry
    TableInsertTable = 129,         // convert from, columns, rows, initial column width
    TableSelectTable = 140,         // accepted, nothing to do here
    TableRowHeight = 142,           // rule and height of the current row, moving on
    TableColumnWidth = 143,         // width of the current column, moving on
    InsertMergeField = 167,         // the name given, or the selected text
    FilePageSetup = 178,            // named: PageSetupArg
    ToolsMacro = 215,               // macro, True; or named MacroArg
    ToolsOptionsEdit = 224,         // named: OptionsEditArg
    EditSelectAll = 237,
    FileNewDefault = 301,           // new blank active document
    MailMergeFirstRecord = 480,
    MailMergeLastRecord = 481,
    ToolsCreateLabels = 489,        // named: CreateLabelsArg
    MailMergeToDoc = 676,           // merge into a new document
    InsertNextRecord = 4052,        // next-record merge field
    CountMergeFields = 32798,       // -> number of data fields
    MergeFieldName = 32800,         // n from 1 -> name of field n
    InsertSelection = 32789,        // -> the selection's text
    WindowName = 32805,             // 0: the active window's name, n: the n-th
    AutoTextFromText = 32810,       // name, text, context
    ActiveWindowName = 32827,
    WindowActivate = 32866,         // window name
    TableGridlines = 32887,         // accepted, nothing to do here
    ExtendSelection = 32920,        // none: extend mode on; a character: extend through it
    FileClose = 32928,              // 2 unsaved, 1 saved
    FilePrintPreview = 32932,       // 1 on, 0 off, none toggles; as a function: is it on
    SelInfo = 32950,                // n -> information on the selection
    NextCell = 32975,               // -> 0 in the last cell
    EditFindFound = 32983,
    ScreenUpdating = 33041,         // none: off, 1: on
    MergeRecordNumber = 33081,      // -> the current record's number
    SetDocumentVar = 33100,         // name, value -> nonzero when done
    GetDocumentVar = 33101,         // name -> text, "" when unset
    GetMergeField = 33189,          // field name -> its value in the current record
    CharLeft = 49152,               // count, select
    CharRight = 49153,
    LineUp = 49160,
    LineDown = 49161,
    StartOfDocument = 49168,
    EndOfDocument = 49169,
    EditClear = 49170,              // deletes the selection, or characters after (before) the point
};

// What SelInfo tells of the selection's table.
namespace SelInfoType {
enum : int {
    InTable = 12,      // -1 in a table, 0 outside
    StartRow = 13,     // row of the selection's start, from 1
    EndRow = 14,
    Rows = 15,         // rows of the table
    StartColumn = 16,  // cell of the selection's start in its row, from 1
    EndColumn = 17,
    MostColumns = 18,  // the most cells in a selected row
};
}

// Named arguments by command. A name stands for the argument's dispatch id; commands that take
// their arguments by position have none here.
namespace OpenDataSourceArg {
enum : int {
    Name = 0,
    ConfirmConversions = 1,
    ReadOnly = 2,
    LinkToSource = 3,
    AddToMru = 4,
    Connection = 10,
    SQLStatement = 11,
    SQLStatement1 = 12,  // the statement's continuation
};
}

namespace FileTemplatesArg {
enum : int {
    Template = 1,
    LinkStyles = 2,
};
}

namespace AutoTextArg {
enum : int {
    Name = 0,
    Context = 1,
    InsertAs = 2,
    Insert = 3,
    Add = 4,
    Define = 5,
    Delete = 6,
};
}

namespace PageSetupArg {
enum : int {
    TopMargin = 2,
    BottomMargin = 3,
    LeftMargin = 4,
    RightMargin = 5,
    Gutter = 6,
    PageWidth = 7,
    PageHeight = 8,
    ApplyPropsTo = 13,
};
}

namespace MacroArg {
enum : int {
    Name = 0,
    Run = 1,
};
}

namespace OptionsEditArg {
enum : int {
    SmartCutPaste = 5,
};
}

namespace CreateLabelsArg {
enum : int {
    Across = 5,
    Down = 6,
    LabelType = 15,  // 1: the custom sheet the measures describe
    TopMargin = 28,
    SideMargin = 29,
    VertPitch = 30,
    HorzPitch = 31,
    LabelHeight = 32,
    LabelWidth = 33,
};
}

}  // namespace wb
