<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>OptionDialog</name>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Central store address</source>
        <translation>中央数据库地址</translation>
    </message>
    <message>
        <source>Central store (PostgreSQL)</source>
        <translation>中央数据库 (PostgreSQL)</translation>
    </message>
    <message>
        <source>Central store password</source>
        <translation>中央数据库密码</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Every stored download is also sent to this database; leave it empty to keep the History on this PC only. The password is used until Logdesk ends and never saved: to keep it, put it in the PostgreSQL password file (.pgpass) or in PGPASSWORD.</source>
        <translation>每个保存的下载也会发送到此数据库；留空则历史记录只保存在本机。密码只在 Logdesk 运行期间使用，从不保存：如需保留，请将其写入 PostgreSQL 密码文件 (.pgpass) 或 PGPASSWORD。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>(set for this run)</source>
        <translation>（本次运行已设置）</translation>
    </message>
    <message numerus="yes">
        <source>Not yet sent to the central store: %n download(s), kept in the History; Logdesk tries again at start and after the next download.</source>
        <translation>
            <numerusform>尚未发送到中央数据库：%n 个下载，已保存在历史记录中；Logdesk 会在启动时和下次下载后重试。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sent to the central store: %n download(s).</source>
        <translation>
            <numerusform>已发送到中央数据库：%n 个下载。</numerusform>
        </translation>
    </message>
</context>
</TS>
