<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>loginView</name>
    <message>
        <source>autentification.checkuserLabel</source>
        <translation>Checking your account…</translation>
    </message>
    <message>
        <source>autentification.applysettingsLabel</source>
        <translation>Loading your settings…</translation>
    </message>
    <message>
        <source>autentification.notvalid.label</source>
        <translation>Wrong login name or password</translation>
    </message>
    <message>
        <source>autentification.deny.label</source>
        <translation>Access denied</translation>
    </message>
    <message>
        <source>autentification.servicenotavaible.label</source>
        <translation>The server is not available. Please try again later.</translation>
    </message>
    <message>
        <source>autentification.locked.label</source>
        <translation>Too many failed sign-ins. Wait %1 min and try again.</translation>
    </message>
    <message>
        <source>loginView.title</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>loginView.subtitle</source>
        <translation>The dental clinic doctor&apos;s schedule</translation>
    </message>
    <message>
        <source>loginButton.label</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>orvantaButton.label</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>loginTextInput.prompt</source>
        <translation>Login name</translation>
    </message>
    <message>
        <source>passwordTextInput.prompt</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>autoLogin.label</source>
        <translation>Remember me</translation>
    </message>
    <message>
        <source>preLabel.title</source>
        <translation>Demonstration server</translation>
    </message>
    <message>
        <source>preLabel.text</source>
        <translation>The demonstration account is filled in. Tap Sign in.</translation>
    </message>
    <message>
        <source>cancelButton.label</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>autentification.cancelled.label</source>
        <translation>Sign-in cancelled.</translation>
    </message>
    <message>
        <source>autentification.sessionEnded.label</source>
        <translation>The clinic server no longer knows your sign-in. Please sign in again.</translation>
    </message>
    <message>
        <source>autentification.notRemembered.label</source>
        <translation>The device&apos;s protected storage does not answer: the password is not remembered; sign in by hand next time.</translation>
    </message>
    <message>
        <source>settingsLink.label</source>
        <translation>Server settings</translation>
    </message>
</context>
<context>
    <name>doctorsSheduleView</name>
    <message>
        <source>taskpatient_itemrenderer.task_interval_minutesLabel</source>
        <translation>min</translation>
    </message>
    <message>
        <source>addtask_itemrenderer.getLabelString</source>
        <translation>Free slot</translation>
    </message>
    <message>
        <source>refreshButton.label</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>setNowDate.label</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>calendarButton.label</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>serviceButton.label</source>
        <translation>More</translation>
    </message>
    <message>
        <source>settingsButton.label</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>logoutButton.label</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>reloadButton.label</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>errorContainer.message</source>
        <translation>The schedule could not be loaded. Check the connection to the server.</translation>
    </message>
    <message>
        <source>tasksList.empty</source>
        <translation>Nothing is scheduled for this day</translation>
    </message>
    <message numerus="yes">
        <source>daySummary.appointments</source>
        <translation>
            <numerusform>%n appointment</numerusform>
            <numerusform>%n appointments</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>daySummary.firstVisits</source>
        <translation>
            <numerusform>%n first visit</numerusform>
            <numerusform>%n first visits</numerusform>
        </translation>
    </message>
    <message>
        <source>daySummary.freeHoursMinutes</source>
        <translation>%1&#xa0;h&#xa0;%2&#xa0;min free</translation>
    </message>
    <message>
        <source>daySummary.freeHours</source>
        <translation>%1&#xa0;h free</translation>
    </message>
    <message>
        <source>daySummary.freeMinutes</source>
        <translation>%1&#xa0;min free</translation>
    </message>
    <message>
        <source>todayButton.label</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>tasksList.pullHint</source>
        <translation>Pull to refresh</translation>
    </message>
    <message>
        <source>tasksList.releaseHint</source>
        <translation>Release to refresh</translation>
    </message>
    <message>
        <source>cancelLoadButton.label</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>tasksList.loading</source>
        <translation>The day is loading</translation>
    </message>
    <message>
        <source>tasksList.readAt</source>
        <translation>List as read at %1</translation>
    </message>
    <message>
        <source>besideMove.unsaved</source>
        <translation>The open form holds unsaved input. Save it or close it first.</translation>
    </message>
    <message>
        <source>besideMove.waiting</source>
        <translation>The open screen is waiting for the server’s answer. Wait for it first.</translation>
    </message>
    <message>
        <source>besideMove.discard</source>
        <translation>Discard input</translation>
    </message>
    <message>
        <source>besideMove.keep</source>
        <translation>Back to the form</translation>
    </message>
    <message>
        <source>row.accessible.free</source>
        <translation>free slot %1, book</translation>
    </message>
    <message>
        <source>row.accessible.from</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>row.accessible.firstVisit</source>
        <translation>first visit</translation>
    </message>
    <message>
        <source>row.accessible.next</source>
        <translation>next appointment</translation>
    </message>
    <message>
        <source>nowLine.accessible</source>
        <translation>Now %1</translation>
    </message>
    <message>
        <source>calendarDateSpinner.title</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>keptCopy.readAt</source>
        <translation>Offline · as read at %1</translation>
    </message>
    <message>
        <source>keptCopy.readOn</source>
        <translation>Offline · as read on %1 at %2</translation>
    </message>
    <message>
        <source>keptCopy.reason</source>
        <translation>Booking, cancelling and patient cards wait for the connection.</translation>
    </message>
</context>
<context>
    <name>common</name>
    <message>
        <source>common.wheel.day</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>common.wheel.month</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>common.wheel.year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>common.wheel.hour</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>common.wheel.minute</source>
        <translation>Minutes</translation>
    </message>
</context>
<context>
    <name>faults</name>
    <message>
        <source>faults.unreachable</source>
        <translation>The clinic server could not be reached. Check the connection and try again.</translation>
    </message>
    <message>
        <source>faults.invalidUrl</source>
        <translation>The server address in the settings is not usable.</translation>
    </message>
    <message>
        <source>faults.lost</source>
        <translation>The clinic server&apos;s answer did not arrive: the connection broke or the server took too long.</translation>
    </message>
    <message>
        <source>faults.badAnswer</source>
        <translation>The clinic server&apos;s answer could not be read.</translation>
    </message>
    <message>
        <source>faults.refused.conflict</source>
        <translation>That time is taken: the doctor, the workplace or the patient already has an appointment then.</translation>
    </message>
    <message>
        <source>faults.refused.notFound</source>
        <translation>The clinic server no longer has this record (appointment, patient, room or workplace).</translation>
    </message>
    <message>
        <source>faults.refused.authorization</source>
        <translation>The clinic server does not allow this for your account.</translation>
    </message>
    <message>
        <source>faults.refused.authentication</source>
        <translation>The clinic server no longer knows your sign-in. Sign in again.</translation>
    </message>
    <message>
        <source>faults.refused.argument</source>
        <translation>The clinic server did not accept what was entered.</translation>
    </message>
    <message>
        <source>faults.refused.processing</source>
        <translation>The clinic server could not carry this out. Try again later.</translation>
    </message>
    <message>
        <source>faults.refused.other</source>
        <translation>The clinic server refused.</translation>
    </message>
    <message>
        <source>faults.certificate</source>
        <translation>The clinic server&apos;s certificate is refused: it is not trusted or not made for this address.</translation>
    </message>
    <message>
        <source>faults.notGateway</source>
        <translation>What answers at the server address is not the clinic gateway.</translation>
    </message>
    <message>
        <source>faults.cause.noAddress</source>
        <translation>No server address is set. Enter it in the settings.</translation>
    </message>
    <message>
        <source>faults.cause.invalidAddress</source>
        <translation>The server address “%1” cannot work. %2</translation>
    </message>
    <message>
        <source>faults.cause.unreachable</source>
        <translation>Nothing answers at “%1”: the server is off, the address or the port is wrong, or there is no network.</translation>
    </message>
    <message>
        <source>faults.cause.unreachableSecure</source>
        <translation>No encrypted connection to “%1” could be made: the server is off, the address or the port is wrong, or it does not speak https there.</translation>
    </message>
    <message>
        <source>faults.cause.noAnswer</source>
        <translation>“%1” did not answer in time.</translation>
    </message>
    <message>
        <source>faults.cause.certificate</source>
        <translation>The certificate of “%1” is refused: it is not trusted or not made for this address.</translation>
    </message>
    <message>
        <source>faults.cause.notGateway</source>
        <translation>A server answers at “%1”, but it is not the clinic gateway: check the address and its path.</translation>
    </message>
    <message>
        <source>faults.cause.other</source>
        <translation>Address tried: “%1”. %2</translation>
    </message>
</context>
<context>
    <name>serverAddress</name>
    <message>
        <source>serverAddress.empty</source>
        <translation>Enter the server address.</translation>
    </message>
    <message>
        <source>serverAddress.scheme</source>
        <translation>Only http:// or https:// can stand before the address.</translation>
    </message>
    <message>
        <source>serverAddress.emptyHost</source>
        <translation>The address has no server name or IP address.</translation>
    </message>
    <message>
        <source>serverAddress.space</source>
        <translation>The address must not contain spaces.</translation>
    </message>
    <message>
        <source>serverAddress.query</source>
        <translation>The address must not contain “?”.</translation>
    </message>
    <message>
        <source>serverAddress.fragment</source>
        <translation>The address must not contain “#”.</translation>
    </message>
    <message>
        <source>serverAddress.port</source>
        <translation>The port must be a number from 1 to 65535.</translation>
    </message>
    <message>
        <source>serverAddress.brackets</source>
        <translation>An IPv6 address goes in square brackets, as in [2001:db8::1]:8531.</translation>
    </message>
    <message>
        <source>serverAddress.invalid</source>
        <translation>The address contains characters an address cannot hold.</translation>
    </message>
</context>
</TS>
