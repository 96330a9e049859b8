<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>The download was cancelled.</source>
        <translation>下载已取消。</translation>
    </message>
    <message>
        <source>Failed to download data.</source>
        <translation>下载数据失败。</translation>
    </message>
    <message>
        <source>The data is empty.</source>
        <translation>数据为空。</translation>
    </message>
    <message>
        <source>Downloaded %1 of the %2 samples the logger announced.</source>
        <translation>已下载 %1 个样本，记录仪报告共有 %2 个。</translation>
    </message>
    <message>
        <source>%1 It could not be saved in the History: %2</source>
        <translation>%1无法保存到历史记录：%2</translation>
    </message>
    <message>
        <source>The history is empty.</source>
        <translation>历史记录为空。</translation>
    </message>
    <message>
        <source>Failed to download data. %1</source>
        <translation>下载数据失败。%1</translation>
    </message>
    <message numerus="yes">
        <source>Successful to download data: %n samples.</source>
        <translation>
            <numerusform>下载数据成功：%n 个样本。</numerusform>
        </translation>
    </message>
</context>
</TS>
