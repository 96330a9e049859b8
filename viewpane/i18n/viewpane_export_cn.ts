<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ReportExporter</name>
    <message>
        <location filename="../reportexporter.cpp" line="80" />
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel 工作簿 (*.xlsx)</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="81" />
        <source>CSV file (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="82" />
        <source>PDF report (*.pdf)</source>
        <translation>PDF 报告 (*.pdf)</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="90" />
        <source>Export to a spreadsheet</source>
        <translation>导出为电子表格</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="90" />
        <source>Export a PDF report</source>
        <translation>导出 PDF 报告</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="112" />
        <source>Writing %1 ...</source>
        <translation>正在写入 %1 ...</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="112" />
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="114" />
        <location filename="../reportexporter.cpp" line="144" />
        <location filename="../reportexporter.cpp" line="147" />
        <location filename="../reportexporter.cpp" line="149" />
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="145" />
        <source>The export was saved as %1.</source>
        <translation>导出已保存为 %1。</translation>
    </message>
    <message>
        <location filename="../reportexporter.cpp" line="149" />
        <source>The export failed. %1</source>
        <translation>导出失败。%1</translation>
    </message>
</context>
</TS>