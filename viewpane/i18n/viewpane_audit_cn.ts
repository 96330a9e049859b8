<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HistoryListModel</name>
    <message>
        <source>The audit trail of the history folder cannot be written, so nothing was changed. Check that you may write to the folder and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未作任何更改。请检查您是否有权写入该文件夹，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>Intact</source>
        <translation>完好</translation>
    </message>
    <message>
        <source>MODIFIED</source>
        <translation>已被修改</translation>
    </message>
    <message>
        <source>No fingerprint</source>
        <translation>无指纹</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>记录</translation>
    </message>
</context>
<context>
    <name>ReportExporter</name>
    <message>
        <source>The audit trail of the history folder cannot be written, so nothing was exported. Check that you may write to the folder and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未导出任何内容。请检查您是否有权写入该文件夹，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>The audit trail of the history folder could not take the entry, so the file was removed again.</source>
        <translation>历史文件夹的审计记录无法写入此条目，因此已将该文件删除。</translation>
    </message>
</context>
<context>
    <name>Viewpane</name>
    <message>
        <source>Sign…</source>
        <translation>签署…</translation>
    </message>
    <message>
        <source>Sign off the selected download as reviewed, approved or rejected</source>
        <translation>将所选下载签署为已审核、已批准或已拒绝</translation>
    </message>
    <message>
        <source>MODIFIED since it was saved: this stored download no longer matches the fingerprint it was saved with, so its values, settings or verdict were changed afterwards. Do not rely on it.</source>
        <translation>保存后已被修改：此已存下载与保存时的指纹不再一致，其数值、设置或结论在保存后被改动过。请勿依赖此记录。</translation>
    </message>
    <message>
        <source>Sign</source>
        <translation>签署</translation>
    </message>
    <message>
        <source>This stored download was changed after it was saved. It cannot be signed.</source>
        <translation>此已存下载在保存后被改动过，无法签署。</translation>
    </message>
    <message>
        <source>This stored download carries no fingerprint to sign (it was saved by an older version, or cannot be read).</source>
        <translation>此已存下载没有可签署的指纹（由旧版本保存，或无法读取）。</translation>
    </message>
    <message>
        <source>Sign off a stored download</source>
        <translation>签署已存下载</translation>
    </message>
    <message>
        <source>Meaning of the sign-off</source>
        <translation>签署的含义</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Signed as %1 on %2. The sign-off is entered in the audit trail with your operating-system account and the record's fingerprint %3. It attributes the review to the account you are logged in as; it is not a password-checked electronic signature.</source>
        <translation>签署人：%1，计算机：%2。签署将连同您的操作系统账户和记录指纹 %3 一起写入审计记录。它表明审核由您当前登录的账户完成；它不是经过密码校验的电子签名。</translation>
    </message>
    <message>
        <source>Stored download:</source>
        <translation>已存下载：</translation>
    </message>
    <message>
        <source>Meaning:</source>
        <translation>含义：</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>备注：</translation>
    </message>
    <message>
        <source>The sign-off could not be entered in the audit trail. Check that you may write to the history folder and that the disk has free space.</source>
        <translation>签署无法写入审计记录。请检查您是否有权写入历史文件夹，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>The sign-off was entered in the audit trail.</source>
        <translation>签署已写入审计记录。</translation>
    </message>
</context>
</TS>
