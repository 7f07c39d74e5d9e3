<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>loginView</name>
    <message>
        <source>autentification.checkuserLabel</source>
        <translation>Перевіряємо обліковий запис…</translation>
    </message>
    <message>
        <source>autentification.applysettingsLabel</source>
        <translation>Завантажуємо налаштування…</translation>
    </message>
    <message>
        <source>autentification.notvalid.label</source>
        <translation>Неправильний логін або пароль</translation>
    </message>
    <message>
        <source>autentification.deny.label</source>
        <translation>Доступ заборонено</translation>
    </message>
    <message>
        <source>autentification.servicenotavaible.label</source>
        <translation>Сервер недоступний. Спробуйте пізніше.</translation>
    </message>
    <message>
        <source>autentification.locked.label</source>
        <translation>Забагато невдалих спроб входу. Зачекайте %1 хв і спробуйте знову.</translation>
    </message>
    <message>
        <source>loginView.title</source>
        <translation>Вхід до системи</translation>
    </message>
    <message>
        <source>loginView.subtitle</source>
        <translation>Розклад лікаря стоматологічної клініки</translation>
    </message>
    <message>
        <source>loginButton.label</source>
        <translation>Увійти</translation>
    </message>
    <message>
        <source>orvantaButton.label</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>loginTextInput.prompt</source>
        <translation>Логін</translation>
    </message>
    <message>
        <source>passwordTextInput.prompt</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>autoLogin.label</source>
        <translation>Запам&apos;ятати мене</translation>
    </message>
    <message>
        <source>preLabel.title</source>
        <translation>Демонстраційний сервер</translation>
    </message>
    <message>
        <source>preLabel.text</source>
        <translation>Дані демонстраційного облікового запису вже введено. Натисніть «Увійти».</translation>
    </message>
    <message>
        <source>cancelButton.label</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>autentification.cancelled.label</source>
        <translation>Вхід скасовано.</translation>
    </message>
    <message>
        <source>autentification.sessionEnded.label</source>
        <translation>Сервер клініки більше не знає вашого входу. Увійдіть ще раз.</translation>
    </message>
    <message>
        <source>autentification.notRemembered.label</source>
        <translation>Захищене сховище пристрою не відповідає: пароль не запам&apos;ятовано, наступного разу увійдіть вручну.</translation>
    </message>
    <message>
        <source>settingsLink.label</source>
        <translation>Налаштування сервера</translation>
    </message>
</context>
<context>
    <name>doctorsSheduleView</name>
    <message>
        <source>taskpatient_itemrenderer.task_interval_minutesLabel</source>
        <translation>хв</translation>
    </message>
    <message>
        <source>addtask_itemrenderer.getLabelString</source>
        <translation>Вільний час</translation>
    </message>
    <message>
        <source>refreshButton.label</source>
        <translation>Оновити</translation>
    </message>
    <message>
        <source>setNowDate.label</source>
        <translation>Сьогодні</translation>
    </message>
    <message>
        <source>calendarButton.label</source>
        <translation>Календар</translation>
    </message>
    <message>
        <source>serviceButton.label</source>
        <translation>Більше</translation>
    </message>
    <message>
        <source>settingsButton.label</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>logoutButton.label</source>
        <translation>Вийти</translation>
    </message>
    <message>
        <source>reloadButton.label</source>
        <translation>Спробувати ще раз</translation>
    </message>
    <message>
        <source>errorContainer.message</source>
        <translation>Не вдалося завантажити розклад. Перевірте з&apos;єднання з сервером.</translation>
    </message>
    <message>
        <source>tasksList.empty</source>
        <translation>На цей день у розкладі нічого немає</translation>
    </message>
    <message numerus="yes">
        <source>daySummary.appointments</source>
        <translation>
            <numerusform>%n запис</numerusform>
            <numerusform>%n записи</numerusform>
            <numerusform>%n записів</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>daySummary.firstVisits</source>
        <translation>
            <numerusform>%n перший візит</numerusform>
            <numerusform>%n перші візити</numerusform>
            <numerusform>%n перших візитів</numerusform>
        </translation>
    </message>
    <message>
        <source>daySummary.freeHoursMinutes</source>
        <translation>вільно %1&#xa0;год&#xa0;%2&#xa0;хв</translation>
    </message>
    <message>
        <source>daySummary.freeHours</source>
        <translation>вільно %1&#xa0;год</translation>
    </message>
    <message>
        <source>daySummary.freeMinutes</source>
        <translation>вільно %1&#xa0;хв</translation>
    </message>
    <message>
        <source>todayButton.label</source>
        <translation>Сьогодні</translation>
    </message>
    <message>
        <source>tasksList.pullHint</source>
        <translation>Потягніть, щоб оновити</translation>
    </message>
    <message>
        <source>tasksList.releaseHint</source>
        <translation>Відпустіть, щоб оновити</translation>
    </message>
    <message>
        <source>cancelLoadButton.label</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>tasksList.loading</source>
        <translation>Розклад дня завантажується</translation>
    </message>
    <message>
        <source>tasksList.readAt</source>
        <translation>Список станом на %1</translation>
    </message>
    <message>
        <source>besideMove.unsaved</source>
        <translation>У відкритій формі є незбережені дані. Збережіть її або закрийте.</translation>
    </message>
    <message>
        <source>besideMove.waiting</source>
        <translation>Відкритий екран чекає на відповідь сервера. Зачекайте на неї.</translation>
    </message>
    <message>
        <source>besideMove.discard</source>
        <translation>Відкинути дані</translation>
    </message>
    <message>
        <source>besideMove.keep</source>
        <translation>Повернутися до форми</translation>
    </message>
    <message>
        <source>row.accessible.free</source>
        <translation>вільний час %1, записати</translation>
    </message>
    <message>
        <source>row.accessible.from</source>
        <translation>з %1</translation>
    </message>
    <message>
        <source>row.accessible.firstVisit</source>
        <translation>перший візит</translation>
    </message>
    <message>
        <source>row.accessible.next</source>
        <translation>наступний запис</translation>
    </message>
    <message>
        <source>nowLine.accessible</source>
        <translation>Зараз %1</translation>
    </message>
    <message>
        <source>calendarDateSpinner.title</source>
        <translation>Оберіть дату</translation>
    </message>
    <message>
        <source>keptCopy.readAt</source>
        <translation>Без мережі · дані станом на %1</translation>
    </message>
    <message>
        <source>keptCopy.readOn</source>
        <translation>Без мережі · дані станом на %1, %2</translation>
    </message>
    <message>
        <source>keptCopy.reason</source>
        <translation>Запис, скасування та картки пацієнтів чекають на з’єднання.</translation>
    </message>
</context>
<context>
    <name>common</name>
    <message>
        <source>common.wheel.day</source>
        <translation>День</translation>
    </message>
    <message>
        <source>common.wheel.month</source>
        <translation>Місяць</translation>
    </message>
    <message>
        <source>common.wheel.year</source>
        <translation>Рік</translation>
    </message>
    <message>
        <source>common.wheel.hour</source>
        <translation>Година</translation>
    </message>
    <message>
        <source>common.wheel.minute</source>
        <translation>Хвилини</translation>
    </message>
</context>
<context>
    <name>faults</name>
    <message>
        <source>faults.unreachable</source>
        <translation>Не вдалося зв&apos;язатися із сервером клініки. Перевірте з&apos;єднання і спробуйте ще раз.</translation>
    </message>
    <message>
        <source>faults.invalidUrl</source>
        <translation>Адреса сервера в налаштуваннях непридатна.</translation>
    </message>
    <message>
        <source>faults.lost</source>
        <translation>Відповідь сервера клініки не надійшла: з&apos;єднання обірвалося або сервер не встиг відповісти.</translation>
    </message>
    <message>
        <source>faults.badAnswer</source>
        <translation>Відповідь сервера клініки не вдалося прочитати.</translation>
    </message>
    <message>
        <source>faults.refused.conflict</source>
        <translation>Цей час зайнятий: у лікаря, на робочому місці або в пацієнта вже є прийом.</translation>
    </message>
    <message>
        <source>faults.refused.notFound</source>
        <translation>На сервері клініки цього запису вже немає (прийому, пацієнта, кабінету чи робочого місця).</translation>
    </message>
    <message>
        <source>faults.refused.authorization</source>
        <translation>Сервер клініки не дозволяє цього вашому обліковому запису.</translation>
    </message>
    <message>
        <source>faults.refused.authentication</source>
        <translation>Сервер клініки більше не знає вашого входу. Увійдіть ще раз.</translation>
    </message>
    <message>
        <source>faults.refused.argument</source>
        <translation>Сервер клініки не прийняв введені дані.</translation>
    </message>
    <message>
        <source>faults.refused.processing</source>
        <translation>Сервер клініки не зміг це виконати. Спробуйте пізніше.</translation>
    </message>
    <message>
        <source>faults.refused.other</source>
        <translation>Сервер клініки відмовив.</translation>
    </message>
    <message>
        <source>faults.certificate</source>
        <translation>Сертифікат сервера клініки відхилено: йому не довіряють або він виданий не для цієї адреси.</translation>
    </message>
    <message>
        <source>faults.notGateway</source>
        <translation>За адресою сервера відповідає не шлюз клініки.</translation>
    </message>
    <message>
        <source>faults.cause.noAddress</source>
        <translation>Адресу сервера не задано. Введіть її в налаштуваннях.</translation>
    </message>
    <message>
        <source>faults.cause.invalidAddress</source>
        <translation>Адреса сервера «%1» не може працювати. %2</translation>
    </message>
    <message>
        <source>faults.cause.unreachable</source>
        <translation>За адресою «%1» ніхто не відповідає: сервер вимкнено, адреса чи порт хибні або немає мережі.</translation>
    </message>
    <message>
        <source>faults.cause.unreachableSecure</source>
        <translation>Не вдалося встановити шифроване з’єднання з «%1»: сервер вимкнено, адреса чи порт хибні або він не працює там через https.</translation>
    </message>
    <message>
        <source>faults.cause.noAnswer</source>
        <translation>«%1» не відповів вчасно.</translation>
    </message>
    <message>
        <source>faults.cause.certificate</source>
        <translation>Сертифікат «%1» відхилено: йому не довіряють або він виданий не для цієї адреси.</translation>
    </message>
    <message>
        <source>faults.cause.notGateway</source>
        <translation>За адресою «%1» відповідає сервер, але це не шлюз клініки: перевірте адресу та шлях.</translation>
    </message>
    <message>
        <source>faults.cause.other</source>
        <translation>Адреса: «%1». %2</translation>
    </message>
</context>
<context>
    <name>serverAddress</name>
    <message>
        <source>serverAddress.empty</source>
        <translation>Введіть адресу сервера.</translation>
    </message>
    <message>
        <source>serverAddress.scheme</source>
        <translation>Перед адресою може стояти лише http:// або https://.</translation>
    </message>
    <message>
        <source>serverAddress.emptyHost</source>
        <translation>В адресі немає імені сервера чи IP-адреси.</translation>
    </message>
    <message>
        <source>serverAddress.space</source>
        <translation>Адреса не може містити пробілів.</translation>
    </message>
    <message>
        <source>serverAddress.query</source>
        <translation>Адреса не може містити «?».</translation>
    </message>
    <message>
        <source>serverAddress.fragment</source>
        <translation>Адреса не може містити «#».</translation>
    </message>
    <message>
        <source>serverAddress.port</source>
        <translation>Порт має бути числом від 1 до 65535.</translation>
    </message>
    <message>
        <source>serverAddress.brackets</source>
        <translation>IPv6-адресу пишуть у квадратних дужках, наприклад [2001:db8::1]:8531.</translation>
    </message>
    <message>
        <source>serverAddress.invalid</source>
        <translation>Адреса містить символи, неприпустимі в адресі.</translation>
    </message>
</context>
</TS>
