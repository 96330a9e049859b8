<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HistoryListModel</name>
    <message>
        <source>The audit trail of the history folder cannot be written, so nothing was changed. Check that you may write to the folder and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未作任何更改。请检查您是否有权写入该文件夹，以及磁盘是否有可用空间。</translation>
    </message>
</context>
</TS>
