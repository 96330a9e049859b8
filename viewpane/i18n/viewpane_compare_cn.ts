<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CompareReport</name>
    <message>
        <source>ALARM</source>
        <translation>报警</translation>
    </message>
</context>
<context>
    <name>CompareWindow</name>
    <message>
        <source>%1 d %2</source>
        <translation>%1 天 %2</translation>
    </message>
    <message>
        <source>Export the comparison</source>
        <translation>导出对比</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>Time (%1)</source>
        <translation>时间（%1）</translation>
    </message>
    <message>
        <source>Time since start</source>
        <translation>自开始的时间</translation>
    </message>
    <message>
        <source>High %1 %2</source>
        <translation>上限 %1 %2</translation>
    </message>
    <message>
        <source>Low %1 %2</source>
        <translation>下限 %1 %2</translation>
    </message>
    <message>
        <source>The comparison was saved as %1.</source>
        <translation>对比已保存为 %1。</translation>
    </message>
    <message>
        <source>The comparison could not be saved: %1</source>
        <translation>无法保存对比：%1</translation>
    </message>
    <message>
        <source>Compare downloads</source>
        <translation>对比下载</translation>
    </message>
    <message>
        <source>%1 downloads compared</source>
        <translation>对比 %1 个下载</translation>
    </message>
    <message>
        <source>Align on:</source>
        <translation>对齐方式：</translation>
    </message>
    <message>
        <source>Real time</source>
        <translation>实际时间</translation>
    </message>
    <message>
        <source>Align the downloads on real time or on the time since each start</source>
        <translation>按实际时间或按各自开始后的时间对齐下载</translation>
    </message>
    <message>
        <source>Export PDF…</source>
        <translation>导出 PDF…</translation>
    </message>
    <message>
        <source>Export the comparison as PDF</source>
        <translation>将对比导出为 PDF</translation>
    </message>
    <message>
        <source>Chart of the compared downloads&apos; temperatures</source>
        <translation>所对比下载的温度曲线图</translation>
    </message>
    <message>
        <source>Summaries of the compared downloads</source>
        <translation>所对比下载的摘要</translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation>温度（%1）</translation>
    </message>
</context>
<context>
    <name>Viewpane</name>
    <message>
        <source>Compare</source>
        <translation>对比</translation>
    </message>
    <message>
        <source>Compare the selected downloads on one chart</source>
        <translation>在一张图上对比所选下载</translation>
    </message>
    <message>
        <source>Select two or more downloads (Ctrl or Shift and click), then compare them</source>
        <translation>选择两个或更多下载（按住 Ctrl 或 Shift 单击），然后对比</translation>
    </message>
    <message>
        <source>The downloads could not be compared: %1</source>
        <translation>无法对比这些下载：%1</translation>
    </message>
</context>
</TS>
