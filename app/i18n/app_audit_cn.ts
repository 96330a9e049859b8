<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>The audit trail of the history folder cannot be written, so nothing was changed on the logger. Check that you may write to %1 and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未对记录仪作任何更改。请检查您是否有权写入 %1，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>The logger took the change, but the audit trail of the history folder could not be written. Check that you may write to %1 and that the disk has free space.</source>
        <translation>记录仪已接受更改，但历史文件夹的审计记录无法写入。请检查您是否有权写入 %1，以及磁盘是否有可用空间。</translation>
    </message>
</context>
</TS>
